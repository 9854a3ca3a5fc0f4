// The tests' HID devices (the minidriver of tests/hid/): root devices of
// telvohid.sys, each with its own report descriptor, vendor and product, and
// the input reports the tests give them. Windows side; used by the
// hid_device tool and by the end-to-end tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hidtest {

using Bytes = std::vector<std::uint8_t>;

// Hex digits to bytes, spaces allowed between bytes ("06 BC FF", "06bcff");
// false on anything else.
bool ParseHex(const std::string& text, Bytes& bytes);
std::string Hex(const void* data, std::size_t size);

// The descriptors the tests use: an MCE vendor collection (report ID 2, one
// 8-bit array item, FFBC:00..FF), a consumer 16-bit array (report ID 1, two
// items, 000C:0000..03FF), a consumer bitmap of 8 buttons (no report ID:
// 0041 OK, 0040 Menu, 0046 Back, 00E9 Vol+, 00EA Vol-, 00E2 Mute, 00CD
// Play/Pause, 00B5 Next).
extern const char* const MceVendorDescriptor;
extern const char* const ConsumerArrayDescriptor;
extern const char* const ConsumerBitmapDescriptor;

// A device to add: its slot, its report descriptor and its make.
struct NewDevice {
    unsigned slot = 0;  // names the device; one per device of a run, 0..9999
    Bytes descriptor;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// The driver's INF beside this program's executable.
std::wstring DefaultInfPath();

// Adds a root device and (re)installs the driver for it; Wine starts it.
// Returns an empty text, or what failed.
std::string AddDevice(const NewDevice& device, const std::wstring& infPath = DefaultInfPath());
// Removes the device of a slot, as when it is unplugged.
std::string RemoveDevice(unsigned slot);
// Delivers one input report (with its report ID first when the descriptor
// has IDs) to the device of a slot.
std::string SendReport(unsigned slot, const Bytes& report);

// The raw input device of a vendor and product that Wine lists now, or null.
HANDLE FindRawInputDevice(std::uint16_t vendor, std::uint16_t product);
// The same once Wine lists it (null after the time given).
HANDLE WaitForRawInputDevice(std::uint16_t vendor, std::uint16_t product, DWORD milliseconds);
// Its preparsed data (RIDI_PREPARSEDDATA); empty when it has none.
Bytes PreparsedData(HANDLE device);

}  // namespace hidtest
