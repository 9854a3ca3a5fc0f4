// The HID receiver's side of Windows: raw input for the receiver's
// collections on a hidden message-only window of the user-interface thread,
// each input report decoded through its device's layout and handed on, the
// devices of those collections counted as they come and go, and a timer for
// the receiver's holds.
//
// Bounded whatever a device sends: at most MaxReportsPerWakeUp reports are
// read per WM_INPUT, into a buffer made once; at most MaxDevices devices are
// remembered (their make, collection and layout). hid.dll is loaded at the
// first report that needs a layout, never at start.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/HidReceiver.h"
#include "remote/HidReport.h"
#include "remote/HidUsage.h"

namespace telvo::win32 {

// A device as raw input names it (its handle): opaque.
using HidDevice = std::uintptr_t;

// What the raw input feeds: the HID receiver (engine::HidReceiver) behind a
// small interface of its own.
class HidInputTarget {
public:
    // The collections to listen to; Usage 0 is every collection of the page.
    virtual std::vector<remote::HidUsage> Collections() const = 0;
    virtual void SetDevicesPresent(int count) = 0;
    virtual void SetUnavailable(std::string why) = 0;
    virtual void Receive(HidDevice device, remote::HidDeviceId id, std::uint8_t reportId,
                         const remote::HidUsageList& on, std::uint64_t nowMs, bool receiverWindowInFront) = 0;
    virtual void DeviceRemoved(HidDevice device) = 0;
    virtual std::optional<std::uint64_t> NextDue() const = 0;
    virtual void Tick(std::uint64_t nowMs) = 0;

protected:
    ~HidInputTarget() = default;
};

// The engine's HID receiver as the target.
class HidReceiverTarget final : public HidInputTarget {
public:
    explicit HidReceiverTarget(engine::HidReceiver& receiver) : receiver_(receiver) {}
    std::vector<remote::HidUsage> Collections() const override { return receiver_.Collections(); }
    void SetDevicesPresent(int count) override { receiver_.SetDevicesPresent(count); }
    void SetUnavailable(std::string why) override { receiver_.SetUnavailable(std::move(why)); }
    void Receive(HidDevice device, remote::HidDeviceId id, std::uint8_t reportId, const remote::HidUsageList& on,
                 std::uint64_t nowMs, bool receiverWindowInFront) override {
        receiver_.Receive(static_cast<engine::HidDeviceKey>(device), id, reportId, on, nowMs, receiverWindowInFront);
    }
    void DeviceRemoved(HidDevice device) override { receiver_.DeviceRemoved(static_cast<engine::HidDeviceKey>(device)); }
    std::optional<std::uint64_t> NextDue() const override { return receiver_.NextDue(); }
    void Tick(std::uint64_t nowMs) override { receiver_.Tick(nowMs); }

private:
    engine::HidReceiver& receiver_;
};

class Win32HidInput {
public:
    static constexpr int MaxReportsPerWakeUp = 64;
    static constexpr std::size_t MaxDevices = 32;
    // The devices of the system looked at, at most.
    static constexpr unsigned MaxListedDevices = 1024;
    // The largest raw input read; a bigger one is passed by.
    static constexpr std::size_t InputBufferBytes = 16 * 1024;

    // Makes the hidden window; registers nothing yet. onError runs inside the
    // catch block of an exception that the target threw.
    explicit Win32HidInput(HidInputTarget& target, std::function<void()> onError = {});
    ~Win32HidInput();
    Win32HidInput(const Win32HidInput&) = delete;
    Win32HidInput& operator=(const Win32HidInput&) = delete;

    // Registers raw input for the target's collections (for a whole page
    // also each collection of it present now), removes what is no longer
    // among them, and counts the devices present. Called at start and
    // whenever the collections change. When Windows refuses, the target is
    // told why (SetUnavailable).
    void Register();
    // Removes every registration: no input arrives any more.
    void Stop();

    // The Receiver window, or null while there is none: a report that
    // arrives while it is in front says so.
    void SetReceiverWindow(HWND window) { receiverWindow_ = window; }

    // The hidden window that receives the input.
    HWND Handle() const;
    // Whether hid.dll was loaded (at the first report that needed a layout).
    bool HidLibraryLoaded() const { return getCaps_ != nullptr; }

private:
    class Window;
    struct Device {
        HANDLE Handle = nullptr;
        remote::HidDeviceId Id;
        remote::HidUsage Collection;
        bool LayoutRead = false;        // the layout was looked for
        std::optional<remote::HidLayout> Layout;  // none: its reports are not read
        bool ReportIds = false;
        std::uint64_t LastUse = 0;
    };

    void OnInput(HRAWINPUT input);
    void OnDeviceChange(WPARAM change, HANDLE device);
    void OnTimer();
    void ArmTimer();

    // The device's entry, made (and its oldest entry forgotten) when new;
    // null when it is not a HID device of a registered collection.
    Device* DeviceOf(HANDLE handle);
    bool ReadDeviceInfo(HANDLE handle, remote::HidDeviceId& id, remote::HidUsage& collection) const;
    bool Listened(remote::HidUsage collection) const;
    void ReadLayout(Device& device);
    struct ListedDevice {
        HANDLE Handle;
        remote::HidUsage Collection;
    };
    // The HID devices of the system (at most MaxListedDevices).
    std::vector<ListedDevice> ListDevices() const;
    void CountPresent(const std::vector<ListedDevice>& listed);
    void SetPresent(HANDLE handle, bool present);

    HidInputTarget& target_;
    std::unique_ptr<Window> window_;
    HWND receiverWindow_ = nullptr;
    std::vector<remote::HidUsage> registered_;
    std::array<Device, MaxDevices> devices_{};
    std::uint64_t uses_ = 0;
    // The devices present of the registered collections (at most this many
    // counted).
    std::array<HANDLE, 64> present_{};
    int presentCount_ = 0;
    std::unique_ptr<std::uint64_t[]> input_;  // InputBufferBytes, 8-byte aligned
    std::vector<std::uint8_t> preparsed_;     // grows to the largest block seen
    remote::HidUsageList on_;
    bool timerArmed_ = false;
    bool unavailable_ = false;
    bool hidLibraryTried_ = false;
    using GetCaps = LONG(WINAPI*)(void* preparsed, void* caps);
    GetCaps getCaps_ = nullptr;
};

}  // namespace telvo::win32
