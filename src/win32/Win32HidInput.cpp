#include "win32/Win32HidInput.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "base/ExceptionBarrier.h"
#include "base/MessageWindow.h"
#include "base/SystemLibrary.h"

namespace telvo::win32 {

namespace {

constexpr UINT_PTR HoldTimer = 1;
constexpr LONG HidStatusSuccess = 0x00110000;
// A preparsed-data block larger than this is not read: real ones are a few
// kilobytes at most.
constexpr UINT MaxPreparsedBytes = 64 * 1024;
constexpr UINT Failed = static_cast<UINT>(-1);

// What HidP_GetCaps of hid.dll fills in (HIDP_CAPS): all 16-bit counts.
struct HidCaps {
    USHORT Usage;
    USHORT UsagePage;
    USHORT InputReportByteLength;
    USHORT OutputReportByteLength;
    USHORT FeatureReportByteLength;
    USHORT Reserved[17];
    USHORT NumberLinkCollectionNodes;
    USHORT NumberInputButtonCaps;
    USHORT NumberInputValueCaps;
    USHORT NumberInputDataIndices;
    USHORT NumberOutputButtonCaps;
    USHORT NumberOutputValueCaps;
    USHORT NumberOutputDataIndices;
    USHORT NumberFeatureButtonCaps;
    USHORT NumberFeatureValueCaps;
    USHORT NumberFeatureDataIndices;
};
static_assert(sizeof(HidCaps) == 64);

DWORD RegistrationFlags(const remote::HidUsage& collection) {
    return RIDEV_INPUTSINK | RIDEV_DEVNOTIFY | (collection.Usage == 0 ? RIDEV_PAGEONLY : 0);
}

std::string RefusedText(DWORD error) {
    return "raw input refused, error " + std::to_string(error);
}

}  // namespace

class Win32HidInput::Window final : public base::MessageWindow {
public:
    Window(Win32HidInput& input, std::function<void()> onError) : input_(input), onError_(std::move(onError)) {
        CreateOwn(base::WindowClass{"TelvoHidInput"}, 0, "", 0, 0, 0, 0, 0, HWND_MESSAGE);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_INPUT: {
            // Windows frees the input in the default handling, whatever the
            // reading of it did.
            struct FreeInput {
                Window& window;
                WPARAM wParam;
                LPARAM lParam;
                ~FreeInput() { window.DefaultHandler(WM_INPUT, wParam, lParam); }
            } freeInput{*this, wParam, lParam};
            input_.OnInput(reinterpret_cast<HRAWINPUT>(lParam));
            return 0;
        }
        case WM_INPUT_DEVICE_CHANGE:
            input_.OnDeviceChange(wParam, reinterpret_cast<HANDLE>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam == HoldTimer) {
                input_.OnTimer();
                return 0;
            }
            break;
        }
        return DefaultHandler(message, wParam, lParam);
    }
    void OnException() noexcept override {
        if (onError_) base::ExceptionBarrier([this] { onError_(); }, [] {});
    }

private:
    Win32HidInput& input_;
    std::function<void()> onError_;
};

Win32HidInput::Win32HidInput(HidInputTarget& target, std::function<void()> onError)
    : target_(target),
      window_(std::make_unique<Window>(*this, std::move(onError))),
      input_(std::make_unique<std::uint64_t[]>(InputBufferBytes / sizeof(std::uint64_t))) {}

Win32HidInput::~Win32HidInput() { Stop(); }

HWND Win32HidInput::Handle() const { return window_->Handle(); }

void Win32HidInput::Register() {
    std::vector<remote::HidUsage> wanted;
    for (const remote::HidUsage& collection : target_.Collections()) {
        if (collection.Page != 0 && std::find(wanted.begin(), wanted.end(), collection) == wanted.end())
            wanted.push_back(collection);
    }
    // Wine 8 delivers nothing to the registration of a whole page: each
    // collection of such a page that is present now is registered as well
    // (which Windows allows beside it).
    const std::vector<ListedDevice> listed = ListDevices();
    const std::size_t asked = wanted.size();
    for (const ListedDevice& device : listed) {
        const bool wholePage = std::any_of(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(asked),
                                           [&](const remote::HidUsage& collection) {
                                               return collection.Usage == 0 && collection.Page == device.Collection.Page;
                                           });
        if (wholePage && device.Collection.Usage != 0 &&
            std::find(wanted.begin(), wanted.end(), device.Collection) == wanted.end())
            wanted.push_back(device.Collection);
    }
    std::vector<RAWINPUTDEVICE> changes;
    for (const remote::HidUsage& gone : registered_) {
        if (std::find(wanted.begin(), wanted.end(), gone) != wanted.end()) continue;
        changes.push_back(RAWINPUTDEVICE{gone.Page, gone.Usage,
                                         RIDEV_REMOVE | (gone.Usage == 0 ? RIDEV_PAGEONLY : DWORD{0}), nullptr});
    }
    for (const remote::HidUsage& collection : wanted)
        changes.push_back(RAWINPUTDEVICE{collection.Page, collection.Usage, RegistrationFlags(collection), Handle()});
    // What is known of devices depends on the collections: read again.
    for (Device& device : devices_) device = Device{};
    if (!changes.empty() &&
        !RegisterRawInputDevices(changes.data(), static_cast<UINT>(changes.size()), sizeof(RAWINPUTDEVICE))) {
        const DWORD error = GetLastError();
        Stop();
        unavailable_ = true;
        target_.SetUnavailable(RefusedText(error));
        return;
    }
    registered_ = std::move(wanted);
    // Available again after a refusal.
    if (std::exchange(unavailable_, false)) target_.SetUnavailable({});
    CountPresent(listed);
}

void Win32HidInput::Stop() {
    if (timerArmed_) {
        KillTimer(Handle(), HoldTimer);
        timerArmed_ = false;
    }
    if (registered_.empty()) return;
    std::vector<RAWINPUTDEVICE> removals;
    for (const remote::HidUsage& collection : registered_) {
        removals.push_back(RAWINPUTDEVICE{collection.Page, collection.Usage,
                                          RIDEV_REMOVE | (collection.Usage == 0 ? RIDEV_PAGEONLY : DWORD{0}),
                                          nullptr});
    }
    RegisterRawInputDevices(removals.data(), static_cast<UINT>(removals.size()), sizeof(RAWINPUTDEVICE));
    registered_.clear();
    for (Device& device : devices_) device = Device{};
    present_.fill(nullptr);
    presentCount_ = 0;
}

bool Win32HidInput::Listened(remote::HidUsage collection) const {
    return std::any_of(registered_.begin(), registered_.end(), [&](const remote::HidUsage& registered) {
        return registered.Page == collection.Page && (registered.Usage == 0 || registered.Usage == collection.Usage);
    });
}

bool Win32HidInput::ReadDeviceInfo(HANDLE handle, remote::HidDeviceId& id, remote::HidUsage& collection) const {
    RID_DEVICE_INFO info{};
    info.cbSize = sizeof info;
    UINT size = sizeof info;
    const UINT got = GetRawInputDeviceInfoA(handle, RIDI_DEVICEINFO, &info, &size);
    if (got == Failed || got == 0 || info.dwType != RIM_TYPEHID) return false;
    id = {static_cast<std::uint16_t>(info.hid.dwVendorId), static_cast<std::uint16_t>(info.hid.dwProductId)};
    collection = {info.hid.usUsagePage, info.hid.usUsage};
    return true;
}

Win32HidInput::Device* Win32HidInput::DeviceOf(HANDLE handle) {
    if (!handle) return nullptr;
    for (Device& device : devices_) {
        if (device.Handle == handle) {
            device.LastUse = ++uses_;
            return device.Layout || !device.LayoutRead ? &device : nullptr;
        }
    }
    // A new one takes a free entry, or the one longest unused.
    Device* slot = &devices_[0];
    for (Device& device : devices_) {
        if (!device.Handle) {
            slot = &device;
            break;
        }
        if (device.LastUse < slot->LastUse) slot = &device;
    }
    *slot = Device{};
    slot->Handle = handle;
    slot->LastUse = ++uses_;
    // One that is not read (no HID device, not a collection listened to) is
    // remembered as such.
    if (!ReadDeviceInfo(handle, slot->Id, slot->Collection) || !Listened(slot->Collection)) {
        slot->LayoutRead = true;
        return nullptr;
    }
    return slot;
}

void Win32HidInput::ReadLayout(Device& device) {
    device.LayoutRead = true;
    UINT size = 0;
    if (GetRawInputDeviceInfoA(device.Handle, RIDI_PREPARSEDDATA, nullptr, &size) != 0 || size == 0 ||
        size > MaxPreparsedBytes) {
        return;
    }
    if (preparsed_.size() < size) preparsed_.resize(size);
    const UINT got = GetRawInputDeviceInfoA(device.Handle, RIDI_PREPARSEDDATA, preparsed_.data(), &size);
    if (got == Failed || got == 0 || got > preparsed_.size()) return;
    std::optional<remote::HidLayout> layout =
        remote::ParsePreparsedData(std::span<const std::uint8_t>(preparsed_.data(), got));
    if (!layout || !(layout->Collection == device.Collection)) return;
    // The system's own reading of the block must agree with ours.
    if (!std::exchange(hidLibraryTried_, true))
        getCaps_ = base::FindEntry<GetCaps>(base::LoadSystemLibrary("hid.dll"), "HidP_GetCaps");
    if (!getCaps_) return;
    HidCaps caps{};
    if (getCaps_(preparsed_.data(), &caps) != HidStatusSuccess) return;
    if (caps.InputReportByteLength != layout->InputReportLength ||
        caps.NumberInputButtonCaps != layout->ButtonCaps || caps.NumberInputValueCaps != layout->ValueCaps ||
        caps.UsagePage != layout->Collection.Page || caps.Usage != layout->Collection.Usage) {
        return;
    }
    device.ReportIds = std::any_of(layout->Fields.begin(), layout->Fields.end(),
                                   [](const remote::HidField& field) { return field.ReportId != 0; });
    device.Layout = std::move(layout);
}

void Win32HidInput::OnInput(HRAWINPUT input) {
    UINT size = 0;
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0) return;
    if (size < sizeof(RAWINPUTHEADER) || size > InputBufferBytes) return;
    const UINT got = GetRawInputData(input, RID_INPUT, input_.get(), &size, sizeof(RAWINPUTHEADER));
    constexpr std::size_t dataStart = offsetof(RAWINPUT, data.hid.bRawData);
    if (got == Failed || got < dataStart) return;
    const auto* raw = reinterpret_cast<const RAWINPUT*>(input_.get());
    if (raw->header.dwType != RIM_TYPEHID) return;
    Device* device = DeviceOf(raw->header.hDevice);
    if (!device) return;
    if (!device->LayoutRead) ReadLayout(*device);
    if (!device->Layout) return;

    const DWORD sizeHid = raw->data.hid.dwSizeHid;
    if (sizeHid == 0) return;
    const std::size_t count =
        std::min<std::size_t>(raw->data.hid.dwCount, (std::size_t{got} - dataStart) / sizeHid);
    const std::size_t length = std::min<std::size_t>(sizeHid, device->Layout->InputReportLength);
    const std::uint64_t now = GetTickCount64();
    const bool inFront = receiverWindow_ && GetForegroundWindow() == receiverWindow_;
    // A batch of more than can be handled keeps its first reports and its
    // last one, so that the device's latest state counts.
    const std::size_t handled = std::min<std::size_t>(count, MaxReportsPerWakeUp);
    const HANDLE handle = device->Handle;
    const remote::HidDeviceId id = device->Id;
    for (std::size_t i = 0; i < handled; ++i) {
        const std::size_t index = (i + 1 == handled) ? count - 1 : i;
        const std::uint8_t* report = raw->data.hid.bRawData + index * sizeHid;
        on_ = remote::HidUsageList{};
        // The device's entry stays put while its reports are decoded: only a
        // new device takes an entry.
        remote::DecodeInputReport(*device->Layout, std::span<const std::uint8_t>(report, length), on_);
        const std::uint8_t reportId = device->ReportIds && length > 0 ? report[0] : 0;
        target_.Receive(reinterpret_cast<HidDevice>(handle), id, reportId, on_, now, inFront);
    }
    ArmTimer();
}

void Win32HidInput::OnDeviceChange(WPARAM change, HANDLE handle) {
    if (change == GIDC_ARRIVAL) {
        remote::HidDeviceId id;
        remote::HidUsage collection;
        if (ReadDeviceInfo(handle, id, collection) && Listened(collection)) SetPresent(handle, true);
        return;
    }
    if (change != GIDC_REMOVAL) return;
    const bool wasPresent = std::find(present_.begin(), present_.end(), handle) != present_.end();
    bool wasKnown = false;
    for (Device& device : devices_) {
        if (device.Handle == handle) {
            wasKnown = device.Layout.has_value();
            device = Device{};
        }
    }
    SetPresent(handle, false);
    if (wasPresent || wasKnown) {
        target_.DeviceRemoved(reinterpret_cast<HidDevice>(handle));
        ArmTimer();
    }
}

std::vector<Win32HidInput::ListedDevice> Win32HidInput::ListDevices() const {
    UINT count = 0;
    std::vector<RAWINPUTDEVICELIST> list;
    // A device that arrives between the two calls makes the second fail:
    // then once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) == Failed) break;
        count = std::min(count, MaxListedDevices);
        list.resize(count);
        const UINT got = count ? GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST)) : 0;
        if (got == Failed) {
            list.clear();
            continue;
        }
        list.resize(got);
        break;
    }
    std::vector<ListedDevice> devices;
    for (const RAWINPUTDEVICELIST& entry : list) {
        ListedDevice device{entry.hDevice, {}};
        remote::HidDeviceId id;
        if (entry.dwType == RIM_TYPEHID && ReadDeviceInfo(entry.hDevice, id, device.Collection))
            devices.push_back(device);
    }
    return devices;
}

void Win32HidInput::CountPresent(const std::vector<ListedDevice>& listed) {
    present_.fill(nullptr);
    presentCount_ = 0;
    for (const ListedDevice& device : listed) {
        if (!Listened(device.Collection)) continue;
        if (presentCount_ < static_cast<int>(present_.size()) &&
            std::find(present_.begin(), present_.end(), device.Handle) == present_.end()) {
            present_[static_cast<std::size_t>(presentCount_++)] = device.Handle;
        }
    }
    target_.SetDevicesPresent(presentCount_);
}

void Win32HidInput::SetPresent(HANDLE handle, bool present) {
    if (!handle) return;
    const auto end = present_.begin() + presentCount_;
    const auto found = std::find(present_.begin(), end, handle);
    if (present) {
        if (found != end || presentCount_ >= static_cast<int>(present_.size())) return;
        present_[static_cast<std::size_t>(presentCount_++)] = handle;
    } else {
        if (found == end) return;
        *found = present_[static_cast<std::size_t>(--presentCount_)];
        present_[static_cast<std::size_t>(presentCount_)] = nullptr;
    }
    target_.SetDevicesPresent(presentCount_);
}

void Win32HidInput::OnTimer() {
    target_.Tick(GetTickCount64());
    ArmTimer();
}

void Win32HidInput::ArmTimer() {
    const std::optional<std::uint64_t> due = target_.NextDue();
    if (!due) {
        if (std::exchange(timerArmed_, false)) KillTimer(Handle(), HoldTimer);
        return;
    }
    const std::uint64_t now = GetTickCount64();
    const std::uint64_t delay = *due > now ? *due - now : 0;
    SetTimer(Handle(), HoldTimer, static_cast<UINT>(std::clamp<std::uint64_t>(delay, USER_TIMER_MINIMUM, 0x7FFFFFFF)),
             nullptr);
    timerArmed_ = true;
}

}  // namespace telvo::win32
