// Raw input for the HID receiver, against Wine's own raw input: what is
// registered for which collections, on which window, and what reaches the
// receiver from a device.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/HidReceiver.h"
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

#ifdef HID_TEST_DEVICES
#include "support/HidTestDevice.h"

// With a device of the tests' HID minidriver (tests/hid/), one per test.
namespace {

constexpr std::uint16_t TestVendor = 0x7E57;

// Reports come from a device of the MCE remote's vendor collection (report
// ID 2, one 8-bit array item, value v = usage v, 0 none), plugged in for the
// test and unplugged after it.
class HidDeviceTest : public ::testing::Test {
protected:
    void Plug(unsigned slot, std::uint16_t product) {
        slot_ = slot;
        hidtest::NewDevice newDevice;
        newDevice.slot = slot;
        ASSERT_TRUE(hidtest::ParseHex(hidtest::MceVendorDescriptor, newDevice.descriptor));
        newDevice.vendor = TestVendor;
        newDevice.product = product;
        ASSERT_EQ(hidtest::AddDevice(newDevice), "");
        device_ = hidtest::WaitForRawInputDevice(TestVendor, product, 10000);
        ASSERT_NE(device_, nullptr) << "the test device did not appear";
    }
    // Unplugged, and gone from the device list before the next test counts
    // the devices: Wine's list trails the removal.
    void TearDown() override {
        if (slot_) hidtest::RemoveDevice(*slot_);
        if (device_) EXPECT_TRUE(WaitFor([this] { return !Listed(device_); }, 10000)) << "the device stays listed";
    }
    static bool Listed(HANDLE device) {
        UINT count = 0;
        GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST));
        std::vector<RAWINPUTDEVICELIST> list(count);
        if (count && GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST)) == static_cast<UINT>(-1))
            return true;
        return std::any_of(list.begin(), list.end(), [&](const RAWINPUTDEVICELIST& entry) { return entry.hDevice == device; });
    }
    void Send(std::uint8_t usage) { ASSERT_EQ(hidtest::SendReport(*slot_, {0x02, usage}), ""); }
    void Unplug() {
        ASSERT_EQ(hidtest::RemoveDevice(*slot_), "");
        slot_.reset();
    }

    std::optional<unsigned> slot_;
    HANDLE device_ = nullptr;
};

std::vector<remote::HidUsage> Mce(std::initializer_list<std::uint16_t> usages) {
    std::vector<remote::HidUsage> list;
    for (const std::uint16_t usage : usages) list.push_back({0xFFBC, usage});
    return list;
}

}  // namespace

// A device present at the registration is counted (Wine tells no arrival
// for it); its reports arrive decoded, each alone, with its make and report
// ID, the press and the release; hid.dll is loaded then, not before.
TEST_F(HidDeviceTest, ReportsReachTheReceiverDecoded) {
    ASSERT_NO_FATAL_FAILURE(Plug(101, 0x0101));
    RecordingTarget target;
    Win32HidInput input(target);
    input.Register();
    EXPECT_EQ(target.Present, 1);
    EXPECT_FALSE(input.HidLibraryLoaded());
    Send(0x5B);
    Send(0x00);
    ASSERT_TRUE(PumpUntil([&] { return target.Reports.size() >= 2; })) << target.Reports.size() << " reports";
    const Report& press = target.Reports[0];
    EXPECT_EQ(press.Device, reinterpret_cast<HidDevice>(device_));
    EXPECT_EQ(press.Id, (remote::HidDeviceId{TestVendor, 0x0101}));
    EXPECT_EQ(press.ReportId, 2);
    EXPECT_EQ(press.On, Mce({0x5B}));
    EXPECT_FALSE(press.InFront);
    EXPECT_EQ(target.Reports[1].On, Mce({}));
    EXPECT_TRUE(input.HidLibraryLoaded());
}

// Every collection of a page that a binding names: a device of a vendor page
// reaches the receiver. Wine delivers nothing to the page's registration
// alone, so the collections of the page present are registered too.
TEST_F(HidDeviceTest, AWholePageIsListenedTo) {
    hidtest::NewDevice newDevice;
    newDevice.slot = 108;
    ASSERT_TRUE(hidtest::ParseHex("06 00 FF 09 01 A1 01 85 03 19 00 29 FF 15 00 26 FF 00 75 08 95 01 81 00 C0",
                                  newDevice.descriptor));
    newDevice.vendor = TestVendor;
    newDevice.product = 0x0108;
    ASSERT_EQ(hidtest::AddDevice(newDevice), "");
    slot_ = 108;
    device_ = hidtest::WaitForRawInputDevice(TestVendor, 0x0108, 10000);
    ASSERT_NE(device_, nullptr);
    RecordingTarget target;
    target.Wanted.push_back({0xFF00, 0});
    Win32HidInput input(target);
    input.Register();
    EXPECT_EQ(target.Present, 1);
    EXPECT_EQ(Describe(Registered(), input.Handle()),
              "000C:0001 flags 00002100 ours; FF00:0000 flags 00002120 ours; FF00:0001 flags 00002100 ours; "
              "FFBC:0088 flags 00002100 ours; ");
    ASSERT_EQ(hidtest::SendReport(108, {0x03, 0x47}), "");
    ASSERT_TRUE(PumpUntil([&] { return !target.Reports.empty(); })) << "nothing from the page";
    EXPECT_EQ(target.Reports[0].On, (std::vector<remote::HidUsage>{{0xFF00, 0x47}}));
}

// With the Receiver window in front, a report says so.
TEST_F(HidDeviceTest, TheReceiverWindowInFrontIsTold) {
    RecordingTarget target;
    Win32HidInput input(target);
    input.Register();
    ASSERT_NO_FATAL_FAILURE(Plug(102, 0x0102));
    HWND window = CreateWindowExA(0, "STATIC", "Receiver", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    ASSERT_TRUE(WaitForForeground(window));
    input.SetReceiverWindow(window);
    Send(0x25);
    ASSERT_TRUE(PumpUntil([&] { return !target.Reports.empty(); }));
    EXPECT_TRUE(target.Reports[0].InFront);
    DestroyWindow(window);
}

// A device plugged in after the registration is counted; unplugged, it is
// told as removed (so that its hold ends) and no longer counted.
TEST_F(HidDeviceTest, AnUnpluggedDeviceIsRemoved) {
    RecordingTarget target;
    Win32HidInput input(target);
    input.Register();
    ASSERT_NO_FATAL_FAILURE(Plug(103, 0x0103));
    Send(0x5C);
    ASSERT_TRUE(PumpUntil([&] { return !target.Reports.empty() && target.Present == 1; }))
        << target.Reports.size() << " reports, present " << target.Present;
    Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !target.Removed.empty() && target.Present == 0; }))
        << target.Removed.size() << " removed, present " << target.Present;
    EXPECT_EQ(target.Removed, std::vector<HidDevice>{reinterpret_cast<HidDevice>(device_)});
}

// With the engine's receiver: the MCE remote's red button presses its button
// and holds it; the device unplugged mid-hold ends the hold.
TEST_F(HidDeviceTest, AnUnpluggedDeviceEndsTheReceiversHold) {
    engine::HidReceiver receiver;
    std::vector<remote::ButtonIndex> pressed;
    receiver.OnPresses = [&](std::span<const remote::ButtonIndex> buttons, std::span<const remote::PressSource>) {
        pressed.insert(pressed.end(), buttons.begin(), buttons.end());
    };
    HidReceiverTarget target(receiver);
    Win32HidInput input(target);
    input.Register();
    ASSERT_NO_FATAL_FAILURE(Plug(107, 0x0107));
    ASSERT_TRUE(PumpUntil([&] { return receiver.StateLine() == "HID remotes: 1 present"; })) << receiver.StateLine();
    Send(0x5B);
    ASSERT_TRUE(PumpUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<remote::ButtonIndex>{31});
    EXPECT_TRUE(receiver.NextDue().has_value()) << "no hold";
    Unplug();
    EXPECT_TRUE(PumpUntil([&] { return !receiver.NextDue().has_value(); })) << "the hold goes on";
    EXPECT_EQ(receiver.StateLine(), "HID remotes: none present");
}

// The receiver's next repeat is due: the timer calls Tick then, once per due
// time, and not again while nothing is due.
TEST_F(HidDeviceTest, TheHoldTimerTicksWhenARepeatIsDue) {
    RecordingTarget target;
    Win32HidInput input(target);
    input.Register();
    ASSERT_NO_FATAL_FAILURE(Plug(104, 0x0104));
    target.Due = GetTickCount64() + 40;
    Send(0x5D);
    ASSERT_TRUE(PumpUntil([&] { return target.Ticks == 1; })) << target.Ticks << " ticks";
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(target.Ticks, 1);
}

// An exception from the receiver ends in the error handling, and the next
// report is read as usual.
TEST_F(HidDeviceTest, AnExceptionOfTheReceiverEndsInTheErrorHandling) {
    RecordingTarget target;
    int errors = 0;
    bool throwNext = true;
    struct Thrower final : HidInputTarget {
        RecordingTarget& inner;
        bool& throwNext;
        Thrower(RecordingTarget& i, bool& t) : inner(i), throwNext(t) {}
        std::vector<remote::HidUsage> Collections() const override { return inner.Collections(); }
        void SetDevicesPresent(int count) override { inner.SetDevicesPresent(count); }
        void SetUnavailable(std::string why) override { inner.SetUnavailable(std::move(why)); }
        void Receive(HidDevice device, remote::HidDeviceId id, std::uint8_t reportId,
                     const remote::HidUsageList& on, std::uint64_t now, bool inFront) override {
            if (std::exchange(throwNext, false)) throw std::runtime_error("receiver failed");
            inner.Receive(device, id, reportId, on, now, inFront);
        }
        void DeviceRemoved(HidDevice device) override { inner.DeviceRemoved(device); }
        std::optional<std::uint64_t> NextDue() const override { return inner.NextDue(); }
        void Tick(std::uint64_t now) override { inner.Tick(now); }
    } thrower(target, throwNext);
    Win32HidInput input(thrower, [&] {
        try {
            throw;
        } catch (const std::runtime_error&) {
            ++errors;
        }
    });
    input.Register();
    ASSERT_NO_FATAL_FAILURE(Plug(105, 0x0105));
    Send(0x5B);
    Send(0x00);
    ASSERT_TRUE(PumpUntil([&] { return !target.Reports.empty(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(target.Reports[0].On, Mce({}));
}

// A flood: the reports are read a bounded batch per wake-up, so that a
// message posted meanwhile is handled long before the flood is through, and
// none is lost.
TEST_F(HidDeviceTest, AFloodIsReadInBatchesWithoutHoldingUpTheMessageLoop) {
    RecordingTarget target;
    Win32HidInput input(target);
    input.Register();
    ASSERT_NO_FATAL_FAILURE(Plug(106, 0x0106));
    constexpr int Flood = 600;
    for (int i = 0; i < Flood; ++i) Send(i % 2 ? 0x00 : 0x5B);
    // Posted at the tenth report handled: the flood must not be drained at
    // one go.
    constexpr UINT Marker = WM_APP + 7;
    std::size_t reportsAtMarker = 0;
    bool posted = false, markerSeen = false;
    std::size_t mostPerDispatch = 0;
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end && target.Reports.size() < static_cast<std::size_t>(Flood)) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        if (message.message == Marker) {
            markerSeen = true;
            reportsAtMarker = target.Reports.size();
            continue;
        }
        const std::size_t before = target.Reports.size();
        DispatchMessageA(&message);
        mostPerDispatch = std::max(mostPerDispatch, target.Reports.size() - before);
        if (!posted && target.Reports.size() >= 10) {
            PostThreadMessageA(GetCurrentThreadId(), Marker, 0, 0);
            posted = true;
        }
    }
    EXPECT_EQ(target.Reports.size(), static_cast<std::size_t>(Flood));
    EXPECT_TRUE(markerSeen);
    EXPECT_LT(reportsAtMarker, static_cast<std::size_t>(Flood) / 2);
    EXPECT_LE(mostPerDispatch, static_cast<std::size_t>(Win32HidInput::MaxReportsPerWakeUp));
    ASSERT_FALSE(target.Reports.empty());
    EXPECT_EQ(target.Reports.back().On, Mce({}));
}
#endif
