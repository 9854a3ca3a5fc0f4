// Writes tests/support/HidPreparsedBlocks.h: the preparsed-data blocks Wine's
// own parser makes of the test descriptors (tests/support/HidTestDescriptors.h),
// with what Wine's HidP_GetCaps reads from each, so that the native tests
// decode real blocks. Built by the win64 preset; run under wine64:
//   wine64 hid_preparsed_dump.exe > tests/support/HidPreparsedBlocks.h
#include <windows.h>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "support/HidTestDescriptors.h"
#include "support/WineHidParse.h"

int main() {
    _setmode(_fileno(stdout), _O_BINARY);  // LF line ends, as the sources have
    std::printf(
        "// The preparsed-data blocks of the test descriptors (tests/support/\n"
        "// HidTestDescriptors.h) as Wine 8's hidparse.sys makes them, and what Wine's\n"
        "// HidP_GetCaps reads from each: written by tests/tools/hid_preparsed_dump.cpp\n"
        "// under wine64; do not edit.\n"
        "#pragma once\n\n#include <cstdint>\n\nnamespace hidtest::blocks {\n\n"
        "struct Caps {\n    std::uint16_t UsagePage, Usage, InputReportLength, ButtonCaps, ValueCaps;\n};\n");
    for (const hidtest::Descriptor& descriptor : hidtest::All) {
        std::string error;
        auto collections = hidtest::ParseWithWine(descriptor.Bytes, error);
        if (collections.size() != 1) {
            std::fprintf(stderr, "%s: %s (%zu collections)\n", descriptor.Name, error.c_str(), collections.size());
            return 1;
        }
        auto& block = collections[0].Block;
        HIDP_CAPS caps{};
        if (HidP_GetCaps(reinterpret_cast<PHIDP_PREPARSED_DATA>(block.data()), &caps) != HIDP_STATUS_SUCCESS) {
            std::fprintf(stderr, "%s: HidP_GetCaps refused the block\n", descriptor.Name);
            return 1;
        }
        std::printf("\ninline constexpr std::uint8_t %s[] = {", descriptor.Name);
        for (std::size_t i = 0; i < block.size(); ++i)
            std::printf("%s0x%02X%s", i % 12 == 0 ? "\n    " : "", block[i], i + 1 < block.size() ? "," : "");
        std::printf("};\ninline constexpr Caps %sCaps{0x%04X, 0x%04X, %u, %u, %u};\n", descriptor.Name, caps.UsagePage,
                    caps.Usage, caps.InputReportByteLength, caps.NumberInputButtonCaps, caps.NumberInputValueCaps);
    }
    std::printf("\n}  // namespace hidtest::blocks\n");
    return 0;
}
