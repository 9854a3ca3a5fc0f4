// Drives the tests' HID devices (tests/hid/telvohid.sys) from the command line:
//   hid_device add SLOT VID PID DESCRIPTOR-HEX   a root device (hex vendor, product)
//   hid_device remove SLOT                       unplugs it
//   hid_device send SLOT REPORT-HEX              one input report
//   hid_device preparsed VID PID FILE            its RIDI_PREPARSEDDATA as hex
//   hid_device listen PAGE USAGE MS [COUNT]      prints the WM_INPUT reports of
//                                                a collection (RIDEV_INPUTSINK)
//                                                and its devices' arrivals and removals
//                                                (USAGE 0: every collection of the page)
// Exits 0 on success, 1 with the reason on stderr.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/HidTestDevice.h"

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "hid_device: %s\n", why.c_str());
    return 1;
}

unsigned long Number(const char* text, int base) { return std::strtoul(text, nullptr, base); }

std::string Joined(int argc, char** argv, int from) {
    std::string text;
    for (int i = from; i < argc; ++i) text += argv[i];
    return text;
}

int Listen(unsigned short page, unsigned short usage, DWORD milliseconds, int wanted) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    RAWINPUTDEVICE device{page, usage, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY | (usage == 0 ? RIDEV_PAGEONLY : 0u), window};
    if (!window || !RegisterRawInputDevices(&device, 1, sizeof device)) return Fail("RegisterRawInputDevices failed");
    std::printf("listening\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    int seen = 0;
    while (GetTickCount() - start < milliseconds && (wanted == 0 || seen < wanted)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_INPUT_DEVICE_CHANGE) {
                std::printf("%s %p\n", msg.wParam == GIDC_ARRIVAL ? "arrived" : "removed",
                            reinterpret_cast<void*>(msg.lParam));
                std::fflush(stdout);
                continue;
            }
            if (msg.message != WM_INPUT) {
                DispatchMessageW(&msg);
                continue;
            }
            alignas(8) BYTE buffer[1024];
            UINT size = sizeof buffer;
            if (GetRawInputData(reinterpret_cast<HRAWINPUT>(msg.lParam), RID_INPUT, buffer, &size,
                                sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
                continue;
            const auto* input = reinterpret_cast<const RAWINPUT*>(buffer);
            if (input->header.dwType != RIM_TYPEHID) continue;
            RID_DEVICE_INFO info{};
            info.cbSize = sizeof info;
            UINT infoSize = sizeof info;
            GetRawInputDeviceInfoW(input->header.hDevice, RIDI_DEVICEINFO, &info, &infoSize);
            for (DWORD i = 0; i < input->data.hid.dwCount; ++i) {
                std::printf("%04lX:%04lX %04X:%04X %s\n", info.hid.dwVendorId, info.hid.dwProductId,
                            info.hid.usUsagePage, info.hid.usUsage,
                            hidtest::Hex(input->data.hid.bRawData + i * input->data.hid.dwSizeHid,
                                         input->data.hid.dwSizeHid)
                                .c_str());
                ++seen;
            }
            std::fflush(stdout);
        }
    }
    DestroyWindow(window);
    return wanted == 0 || seen >= wanted ? 0 : Fail("fewer reports than wanted");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    hidtest::Bytes bytes;
    if (command == "add" && argc >= 6) {
        if (!hidtest::ParseHex(Joined(argc, argv, 5), bytes)) return Fail("bad descriptor hex");
        hidtest::NewDevice newDevice;
        newDevice.slot = static_cast<unsigned>(Number(argv[2], 10));
        newDevice.vendor = static_cast<std::uint16_t>(Number(argv[3], 16));
        newDevice.product = static_cast<std::uint16_t>(Number(argv[4], 16));
        newDevice.descriptor = bytes;
        const std::string error = hidtest::AddDevice(newDevice);
        return error.empty() ? 0 : Fail(error);
    }
    if (command == "remove" && argc == 3) {
        const std::string error = hidtest::RemoveDevice(static_cast<unsigned>(Number(argv[2], 10)));
        return error.empty() ? 0 : Fail(error);
    }
    if (command == "send" && argc >= 4) {
        if (!hidtest::ParseHex(Joined(argc, argv, 3), bytes)) return Fail("bad report hex");
        const std::string error = hidtest::SendReport(static_cast<unsigned>(Number(argv[2], 10)), bytes);
        return error.empty() ? 0 : Fail(error);
    }
    if (command == "preparsed" && argc == 5) {
        HANDLE device = hidtest::WaitForRawInputDevice(static_cast<std::uint16_t>(Number(argv[2], 16)),
                                                       static_cast<std::uint16_t>(Number(argv[3], 16)), 10000);
        if (!device) return Fail("no raw input device of that vendor and product");
        bytes = hidtest::PreparsedData(device);
        if (bytes.empty()) return Fail("no preparsed data");
        FILE* file = std::fopen(argv[4], "w");
        if (!file) return Fail("cannot write the file");
        std::fprintf(file, "%s\n", hidtest::Hex(bytes.data(), bytes.size()).c_str());
        std::fclose(file);
        return 0;
    }
    if (command == "listen" && argc >= 5) {
        return Listen(static_cast<unsigned short>(Number(argv[2], 16)), static_cast<unsigned short>(Number(argv[3], 16)),
                      Number(argv[4], 10), argc > 5 ? static_cast<int>(Number(argv[5], 10)) : 0);
    }
    std::fprintf(stderr,
                 "usage: hid_device add SLOT VID PID HEX | remove SLOT | send SLOT HEX | "
                 "preparsed VID PID FILE | listen PAGE USAGE MS [COUNT]\n");
    return 2;
}
