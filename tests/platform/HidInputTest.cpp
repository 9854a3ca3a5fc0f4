// Raw input for the HID receiver, against Wine's own raw input: what is
// registered for which collections, on which window, and what reaches the
// receiver from a device.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Waits.h"
#include "win32/Win32HidInput.h"

using namespace telvo;
using namespace telvo::win32;

namespace {

// Records what the raw input hands on.
struct Report {
    HidDevice Device;
    remote::HidDeviceId Id;
    std::uint8_t ReportId;
    std::vector<remote::HidUsage> On;
    bool InFront;
};

class RecordingTarget final : public HidInputTarget {
public:
    std::vector<remote::HidUsage> Wanted{remote::MceRemoteCollection, remote::ConsumerControlCollection};
    int Present = -1;
    std::string Unavailable = "(not told)";
    std::vector<Report> Reports;
    std::vector<HidDevice> Removed;
    int Ticks = 0;
    std::optional<std::uint64_t> Due;

    std::vector<remote::HidUsage> Collections() const override { return Wanted; }
    void SetDevicesPresent(int count) override { Present = count; }
    void SetUnavailable(std::string why) override { Unavailable = std::move(why); }
    void Receive(HidDevice device, remote::HidDeviceId id, std::uint8_t reportId, const remote::HidUsageList& on,
                 std::uint64_t, bool inFront) override {
        Reports.push_back({device, id, reportId, std::vector<remote::HidUsage>(on.begin(), on.end()), inFront});
    }
    void DeviceRemoved(HidDevice device) override { Removed.push_back(device); }
    std::optional<std::uint64_t> NextDue() const override { return Due; }
    void Tick(std::uint64_t) override {
        ++Ticks;
        Due.reset();
    }
};

std::vector<RAWINPUTDEVICE> Registered() {
    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    std::vector<RAWINPUTDEVICE> devices(count);
    if (count && GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE)) == static_cast<UINT>(-1))
        devices.clear();
    std::sort(devices.begin(), devices.end(), [](const RAWINPUTDEVICE& a, const RAWINPUTDEVICE& b) {
        return a.usUsagePage != b.usUsagePage ? a.usUsagePage < b.usUsagePage : a.usUsage < b.usUsage;
    });
    return devices;
}

std::string Describe(const std::vector<RAWINPUTDEVICE>& devices, HWND window) {
    std::string text;
    char line[96];
    for (const RAWINPUTDEVICE& device : devices) {
        std::snprintf(line, sizeof line, "%04X:%04X flags %08lX %s; ", device.usUsagePage, device.usUsage,
                      static_cast<unsigned long>(device.dwFlags), device.hwndTarget == window ? "ours" : "other window");
        text += line;
    }
    return text;
}

constexpr DWORD Sink = RIDEV_INPUTSINK | RIDEV_DEVNOTIFY;

}  // namespace

// The two standard collections, with input from the background and device
// notices, on a hidden message-only window, and nothing else; nothing once
// the input goes.
TEST(HidRawInput, RegistersTheStandardCollectionsOnAMessageOnlyWindow) {
    {
        RecordingTarget target;
        Win32HidInput input(target);
        input.Register();
        EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "TelvoHidInput", nullptr), input.Handle());
        EXPECT_FALSE(IsWindowVisible(input.Handle()));
        EXPECT_EQ(Describe(Registered(), input.Handle()),
                  "000C:0001 flags 00002100 ours; FFBC:0088 flags 00002100 ours; ");
        EXPECT_EQ(target.Present, 0);
        EXPECT_EQ(target.Unavailable, "(not told)");
        EXPECT_FALSE(input.HidLibraryLoaded());
    }
    EXPECT_EQ(Describe(Registered(), nullptr), "");
}

// A binding on another page adds every collection of that page; when it
// goes, so does its registration.
TEST(HidRawInput, AnotherPageIsAddedAndRemovedAsTheCollectionsChange) {
    RecordingTarget target;
    Win32HidInput input(target);
    input.Register();
    target.Wanted.push_back({0x0066, 0});
    input.Register();
    EXPECT_EQ(Describe(Registered(), input.Handle()),
              "000C:0001 flags 00002100 ours; 0066:0000 flags 00002120 ours; FFBC:0088 flags 00002100 ours; ");
    target.Wanted.pop_back();
    input.Register();
    EXPECT_EQ(Describe(Registered(), input.Handle()),
              "000C:0001 flags 00002100 ours; FFBC:0088 flags 00002100 ours; ");
}
