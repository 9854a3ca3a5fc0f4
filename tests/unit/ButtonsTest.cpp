#include <gtest/gtest.h>

#include <set>
#include <string>

#include "remote/Buttons.h"

using namespace telvo::remote;

namespace {

// The first column of both 35-row grids, row by row: the row order is also
// that of the per-button keys of remote.ini.
TEST(Buttons, GridsShowEachButtonsNameExactly) {
    const char* expected[ButtonCount] = {
        "TV/FM", "CD",      "Power", "1",        "2",       "3",       "4",        "5",        "6",
        "7",     "8",       "9",     "0",        "Video",   "Audio",   "Fullscreen", "Display", "Color",
        "Loop",  "Preview", "AutoScan", "Freeze", "Capture", "Mute",   "Blank",    "<",        ">",
        "Volume +", "Volume -", "Channel +", "Channel -", "Red", "Green", "Yellow", "Blue"};
    std::set<std::string> shown;
    for (int i = 0; i < ButtonCount; ++i) {
        const auto button = static_cast<ButtonIndex>(i);
        EXPECT_STREQ(ButtonName(button), expected[i]) << i;
        // The virtual remote labels its buttons with the same names.
        EXPECT_STREQ(ButtonCatalogue[button].DisplayName, ButtonName(button)) << i;
        EXPECT_TRUE(shown.insert(ButtonName(button)).second) << "two rows named " << ButtonName(button);
    }
    EXPECT_STREQ(ButtonName(NoButton), "");
    EXPECT_STREQ(ButtonName(static_cast<ButtonIndex>(ButtonCount)), "");
}

// Over all 256 codes of each interface: the codes of no button do nothing,
// each other code presses one button, no button has two codes, and the code
// the catalogue gives a button (the one the virtual remote sends for it)
// presses that button.
TEST(Buttons, EachInterfaceMapsItsCodesOneToOneOntoTheButtons) {
    struct Interface {
        const char* name;
        ButtonIndex (*map)(std::uint32_t);
        bool (*isButtonCode)(int code);
        int (*catalogueCode)(const RemoteButton& button);  // -1: none
        std::set<int> cannotPress;
    };
    const Interface interfaces[] = {
        {"ready-flag", MapCodeReadyFlag,
         [](int code) { return (code >= 128 && code <= 159) || code == 162 || code == 163 || code == 167; },
         [](const RemoteButton& button) { return int{button.ReadyFlagCode}; }, {}},
        // Blank and the four colour buttons cannot be pressed in the plain
        // interface.
        {"plain", MapCodePlain, [](int code) { return code % 8 == 0 && code != 152 && code != 208; },
         [](const RemoteButton& button) { return int{button.PlainCode}; }, {24, 31, 32, 33, 34}},
    };
    for (const Interface& in : interfaces) {
        SCOPED_TRACE(in.name);
        std::set<int> pressed;
        for (int code = 0; code < 256; ++code) {
            const ButtonIndex button = in.map(static_cast<std::uint32_t>(code));
            if (!in.isButtonCode(code)) {
                EXPECT_EQ(button, NoButton) << code;
                continue;
            }
            ASSERT_LT(button, ButtonCount) << code;
            EXPECT_TRUE(pressed.insert(button).second) << "button pressed by two codes: " << ButtonName(button);
        }
        EXPECT_EQ(pressed.size(), static_cast<std::size_t>(ButtonCount) - in.cannotPress.size());
        std::set<int> codes;
        for (int b = 0; b < ButtonCount; ++b) {
            const int code = in.catalogueCode(ButtonCatalogue[b]);
            EXPECT_EQ(code < 0, in.cannotPress.count(b) == 1) << ButtonName(static_cast<ButtonIndex>(b));
            if (code < 0) continue;
            EXPECT_TRUE(codes.insert(code).second) << "two buttons with code " << code;
            EXPECT_EQ(in.map(static_cast<std::uint32_t>(code)), b) << ButtonName(static_cast<ButtonIndex>(b));
        }
    }
}

// Presses by the name the grids show for the button they act on; only the
// low byte of a code counts.
TEST(Buttons, APressActsOnTheRowOfItsName) {
    struct Case {
        ButtonIndex (*map)(std::uint32_t);
        std::uint32_t code;
        const char* row;  // nullptr: no button
    };
    const Case cases[] = {
        {MapCodeReadyFlag, 163, "TV/FM"},     {MapCodeReadyFlag, 128, "Video"},
        {MapCodeReadyFlag, 0x8E, "Volume +"}, {MapCodeReadyFlag, 0x97, "Channel -"},
        {MapCodeReadyFlag, 160, nullptr},     {MapCodeReadyFlag, 191, nullptr},
        {MapCodeReadyFlag, 0x1A3, "TV/FM"},   {MapCodePlain, 0, "<"},
        {MapCodePlain, 0xE8, ">"},            {MapCodePlain, 0x78, "Volume -"},
        {MapCodePlain, 248, "Channel -"},     {MapCodePlain, 152, nullptr},
        {MapCodePlain, 208, nullptr},         {MapCodePlain, 1, nullptr},
        {MapCodePlain, 264, "Mute"},          {MapCodePlain, 0xFFFFFF08u, "Mute"},
    };
    for (const Case& c : cases) {
        const ButtonIndex button = c.map(c.code);
        if (!c.row) {
            EXPECT_EQ(button, NoButton) << c.code;
            continue;
        }
        ASSERT_LT(button, ButtonCount) << c.code;
        EXPECT_STREQ(ButtonName(button), c.row) << c.code;
    }
}

}  // namespace
