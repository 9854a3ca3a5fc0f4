#include "support/HidTestDevice.h"

#include <setupapi.h>
#include <winioctl.h>
#include <newdev.h>

#include <cstdio>

#include "hid/telvohid.h"

namespace hidtest {
namespace {

// The setup class of HID devices, as the INF names it.
const GUID HidClass = {0x745a17a0, 0x74d3, 0x11d0, {0xb6, 0xfe, 0x00, 0xa0, 0xc9, 0x0f, 0x57, 0xda}};

std::wstring InstanceId(unsigned slot) {
    wchar_t id[64];
    std::swprintf(id, 64, L"ROOT\\TELVOHID\\%04u", slot);
    return id;
}

std::string LastError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed: error %lu", what, GetLastError());
    return text;
}

class DeviceSet {
public:
    DeviceSet() : set_(SetupDiCreateDeviceInfoList(&HidClass, nullptr)) {}
    ~DeviceSet() {
        if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
    }
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;
    HDEVINFO get() const { return set_; }

private:
    HDEVINFO set_;
};

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* const MceVendorDescriptor =
    "06 BC FF 09 88 A1 01 85 02 19 00 29 FF 15 00 26 FF 00 75 08 95 01 81 00 C0";
const char* const ConsumerArrayDescriptor =
    "05 0C 09 01 A1 01 85 01 19 00 2A FF 03 15 00 26 FF 03 75 10 95 02 81 00 C0";
const char* const ConsumerBitmapDescriptor =
    "05 0C 09 01 A1 01 09 41 09 40 09 46 09 E9 09 EA 09 E2 09 CD 09 B5 15 00 25 01 75 01 95 08 81 02 C0";

bool ParseHex(const std::string& text, Bytes& bytes) {
    bytes.clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (high >= 0) return false;
            continue;
        }
        const int digit = Digit(c);
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return high < 0;
}

std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::wstring DefaultInfPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + L"telvohid.inf";
}

std::string AddDevice(const NewDevice& newDevice, const std::wstring& infPath) {
    if (newDevice.descriptor.empty() || newDevice.descriptor.size() > TELVOHID_MAX_DESCRIPTOR) return "bad descriptor";
    DeviceSet set;
    if (set.get() == INVALID_HANDLE_VALUE) return LastError("SetupDiCreateDeviceInfoList");
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    const std::wstring id = InstanceId(newDevice.slot);
    if (!SetupDiCreateDeviceInfoW(set.get(), id.c_str(), &HidClass, nullptr, nullptr, 0, &device))
        return LastError("SetupDiCreateDeviceInfo");
    static const wchar_t hardwareIds[] = TELVOHID_HARDWARE_ID L"\0";
    if (!SetupDiSetDeviceRegistryPropertyW(set.get(), &device, SPDRP_HARDWAREID,
                                           reinterpret_cast<const BYTE*>(hardwareIds), sizeof hardwareIds))
        return LastError("SetupDiSetDeviceRegistryProperty");
    if (!SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set.get(), &device))
        return LastError("DIF_REGISTERDEVICE");
    HKEY key = SetupDiCreateDevRegKeyW(set.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) return LastError("SetupDiCreateDevRegKey");
    const DWORD vendor = newDevice.vendor, product = newDevice.product, slot = newDevice.slot;
    LONG written = RegSetValueExW(key, L"ReportDescriptor", 0, REG_BINARY, newDevice.descriptor.data(),
                                  static_cast<DWORD>(newDevice.descriptor.size()));
    if (written == ERROR_SUCCESS)
        written = RegSetValueExW(key, L"VendorID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&vendor), 4);
    if (written == ERROR_SUCCESS)
        written = RegSetValueExW(key, L"ProductID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&product), 4);
    if (written == ERROR_SUCCESS)
        written = RegSetValueExW(key, L"Slot", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&slot), 4);
    RegCloseKey(key);
    if (written != ERROR_SUCCESS) return "writing Device Parameters failed";
    BOOL reboot = FALSE;
    if (!UpdateDriverForPlugAndPlayDevicesW(nullptr, TELVOHID_HARDWARE_ID, infPath.c_str(), INSTALLFLAG_FORCE,
                                            &reboot))
        return LastError("UpdateDriverForPlugAndPlayDevices");
    return {};
}

std::string RemoveDevice(unsigned slot) {
    DeviceSet set;
    if (set.get() == INVALID_HANDLE_VALUE) return LastError("SetupDiCreateDeviceInfoList");
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiOpenDeviceInfoW(set.get(), InstanceId(slot).c_str(), nullptr, 0, &device))
        return LastError("SetupDiOpenDeviceInfo");
    if (!SetupDiCallClassInstaller(DIF_REMOVE, set.get(), &device)) return LastError("DIF_REMOVE");
    return {};
}

std::string SendReport(unsigned slot, const Bytes& report) {
    if (report.empty() || report.size() > TELVOHID_MAX_REPORT) return "bad report";
    HANDLE control = CreateFileW(L"\\\\.\\" TELVOHID_CONTROL_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (control == INVALID_HANDLE_VALUE) return LastError("opening the driver's control device");
    TELVOHID_SEND send{};
    send.slot = slot;
    send.length = static_cast<unsigned long>(report.size());
    std::copy(report.begin(), report.end(), send.bytes);
    DWORD returned = 0;
    const BOOL sent = DeviceIoControl(control, IOCTL_TELVOHID_SEND, &send, sizeof send, nullptr, 0, &returned, nullptr);
    std::string error = sent ? std::string() : LastError("IOCTL_TELVOHID_SEND");
    CloseHandle(control);
    return error;
}

HANDLE FindRawInputDevice(std::uint16_t vendor, std::uint16_t product) {
    UINT count = 0;
    GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST));
    std::vector<RAWINPUTDEVICELIST> list(count + 8);
    count = static_cast<UINT>(list.size());
    const UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
    for (UINT i = 0; got != static_cast<UINT>(-1) && i < got; ++i) {
        if (list[i].dwType != RIM_TYPEHID) continue;
        RID_DEVICE_INFO info{};
        info.cbSize = sizeof info;
        UINT size = sizeof info;
        if (GetRawInputDeviceInfoW(list[i].hDevice, RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1)) continue;
        if (info.hid.dwVendorId == vendor && info.hid.dwProductId == product) return list[i].hDevice;
    }
    return nullptr;
}

HANDLE WaitForRawInputDevice(std::uint16_t vendor, std::uint16_t product, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HANDLE device = FindRawInputDevice(vendor, product)) return device;
        if (GetTickCount() - start >= milliseconds) return nullptr;
        Sleep(50);
    }
}

Bytes PreparsedData(HANDLE device) {
    UINT size = 0;
    if (GetRawInputDeviceInfoW(device, RIDI_PREPARSEDDATA, nullptr, &size) != 0 || size == 0) return {};
    Bytes block(size);
    if (GetRawInputDeviceInfoW(device, RIDI_PREPARSEDDATA, block.data(), &size) == static_cast<UINT>(-1)) return {};
    block.resize(size);
    return block;
}

}  // namespace hidtest
