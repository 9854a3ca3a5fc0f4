// The values of [Hid], the usages Windows keeps for itself, the standard
// usages and which button a usage from a device drives.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "remote/HidBindings.h"

using namespace telvo::remote;

namespace {

std::string Written(std::string_view value) {
    const std::optional<HidBinding> binding = ParseHidBinding(value);
    return binding ? FormatHidBinding(*binding) : "(refused)";
}

TEST(HidBindings, AValueIsReadInEitherCaseAndWrittenInTheProgramsForm) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"FFBC:5B", "FFBC:5B"},
        {"ffbc:005b", "FFBC:5B"},
        {"FFBC:15B", "FFBC:015B"},  // a vendor page's usage of 0x100 and up in 4 digits
        {"FF00:1", "FF00:01"},
        {"FEFF:1", "FEFF:0001"},    // below the vendor pages: always 4 digits
        {"c:41", "000C:0041"},
        {"000C:0041@1784:0008", "000C:0041@1784:0008"},
        {"c:41@1784:8", "000C:0041@1784:0008"},
        {"000C:0041@0:0", "000C:0041@0000:0000"},
        {"0009:0001", "0009:0001"},  // buttons page: not Windows'
        {"FFFF:FFFF@FFFF:FFFF", "FFFF:FFFF@FFFF:FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.value), c.written) << c.value;
        EXPECT_EQ(Written(c.written), c.written) << c.value;  // read back as written
    }
}

TEST(HidBindings, ValuesThatNameNoUsageOrOneWindowsKeepsAreRefused) {
    const char* const refused[] = {
        "", "FFBC", "FFBC:", ":5B", "FFBC:5B:1", "FFBC5B", "1FFBC:5B", "FFBC:10000", "FFBC:5G", " FFBC:5B",
        "FFBC:5B ", "+C:41", "0x0C:41", "0:41", "000C:0", "C:41@", "C:41@1784", "C:41@1784:", "C:41@:8",
        "C:41@1784:8@1:1", "C:41@17845:8",
        // Windows' own: the generic desktop and keyboard pages, volume, play,
        // the MCE Start button.
        "1:30", "0001:0080", "7:4", "C:E9", "C:CD", "C:B5", "C:30", "C:223", "FFBC:D"};
    for (const char* value : refused) EXPECT_FALSE(ParseHidBinding(value)) << value;
}

TEST(HidBindings, TheStandardUsagesAreNoneOfWindowsAndDriveTheirButtons) {
    ASSERT_FALSE(HidStandardUsages().empty());
    for (const HidStandardUsage& standard : HidStandardUsages()) {
        EXPECT_FALSE(WindowsHandles(standard.Usage)) << standard.Meaning;
        EXPECT_LT(standard.Button, ButtonCount) << standard.Meaning;
        EXPECT_EQ(StandardHidButton(standard.Usage), standard.Button) << standard.Meaning;
        EXPECT_STRNE(standard.Meaning, "");
    }
    EXPECT_EQ(StandardHidButton({0xFFBC, 0x5B}), 31);  // Red
    EXPECT_EQ(StandardHidButton({0x000C, 0x0041}), NoButton);
    EXPECT_EQ(StandardHidButton({0x000C, 0x005B}), NoButton);  // the MCE usage on another page
}

// A binding wins over the standard usage; of two buttons bound to a usage the
// lower one; a binding to a make counts only for that make; Windows' own
// usages drive nothing even when bound.
TEST(HidBindings, TheButtonOfAUsage) {
    constexpr HidDeviceId Mce{0x045E, 0x006D};
    constexpr HidDeviceId Other{0x1784, 0x0008};
    HidBindings bindings;
    bindings.Set(20, HidBinding{{0xFFBC, 0x5B}, std::nullopt});  // Red's usage, to AutoScan
    bindings.Set(9, HidBinding{{0x000C, 0x0041}, std::nullopt});
    bindings.Set(5, HidBinding{{0x000C, 0x0041}, std::nullopt});
    bindings.Set(2, HidBinding{{0x000C, 0x0040}, Other});
    bindings.Set(7, HidBinding{{0x000C, 0x0040}, std::nullopt});
    bindings.Set(1, HidBinding{{0xFFBC, 0x5C}, Other});  // Green's, for one make
    bindings.Set(27, HidBinding{{0x000C, 0x00E9}, std::nullopt});  // volume, set by hand
    const struct {
        HidUsage usage;
        HidDeviceId device;
        ButtonIndex button;
    } cases[] = {
        {{0xFFBC, 0x5B}, Mce, 20},      // the binding over the standard
        {{0xFFBC, 0x5D}, Mce, 33},      // the standard (Yellow)
        {{0x000C, 0x0041}, Mce, 5},     // the lower button
        {{0x000C, 0x0040}, Other, 2},   // its make's binding, the lower button
        {{0x000C, 0x0040}, Mce, 7},     // another make: the binding from any device
        {{0xFFBC, 0x5C}, Other, 1},
        {{0xFFBC, 0x5C}, Mce, 32},      // another make: the standard
        {{0x000C, 0x00E9}, Mce, NoButton},
        {{0x000C, 0x0042}, Mce, NoButton},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bindings.ButtonOf(c.usage, c.device), c.button) << FormatHidUsage(c.usage) << " " << c.device.Vendor;
    EXPECT_EQ(bindings.Count(), 7);

    // A learned usage moves to its button, from any device.
    bindings.Learn(3, {0x000C, 0x0040});
    EXPECT_EQ(bindings.ButtonOf({0x000C, 0x0040}, Other), 3);
    EXPECT_FALSE(bindings[2]);
    EXPECT_FALSE(bindings[7]);
    EXPECT_EQ(bindings[3], (HidBinding{{0x000C, 0x0040}, std::nullopt}));
    bindings.Set(40, HidBinding{{0x000C, 0x0041}, std::nullopt});  // no such button: ignored
    EXPECT_EQ(bindings.Count(), 6);
    EXPECT_FALSE(bindings[40]);
}

}  // namespace
