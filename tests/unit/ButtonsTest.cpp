#include <gtest/gtest.h>

#include <set>
#include <string>

#include "remote/Buttons.h"

using namespace telvo::remote;

namespace {

TEST(Buttons, CatalogueNamesAreExact) {
    const char* expected[ButtonCount] = {
        "TV/FM", "CD",      "Power", "1",        "2",       "3",       "4",        "5",        "6",
        "7",     "8",       "9",     "0",        "Video",   "Audio",   "Fullscreen", "Display", "Color",
        "Loop",  "Preview", "AutoScan", "Freeze", "Capture", "Mute",   "Blank",    "<",        ">",
        "Volume +", "Volume -", "Channel +", "Channel -", "Red", "Green", "Yellow", "Blue"};
    for (int i = 0; i < ButtonCount; ++i) EXPECT_STREQ(ButtonName(static_cast<ButtonIndex>(i)), expected[i]) << i;
}

TEST(Buttons, ReadyFlagMapOverAllCodes) {
    std::set<int> buttonsSeen;
    for (int code = 0; code < 256; ++code) {
        const ButtonIndex button = MapCodeReadyFlag(static_cast<std::uint32_t>(code));
        const bool isButtonCode = (code >= 128 && code <= 159) || code == 162 || code == 163 || code == 167;
        if (!isButtonCode) {
            EXPECT_EQ(button, NoButton) << code;
            continue;
        }
        ASSERT_LT(button, ButtonCount) << code;
        EXPECT_EQ(ButtonCatalogue[button].ReadyFlagCode, code);
        EXPECT_TRUE(buttonsSeen.insert(button).second) << "button mapped twice: " << int(button);
    }
    EXPECT_EQ(buttonsSeen.size(), 35u);  // one-to-one over all buttons
}

TEST(Buttons, PlainMapOverAllCodes) {
    std::set<int> buttonsSeen;
    for (int code = 0; code < 256; ++code) {
        const ButtonIndex button = MapCodePlain(static_cast<std::uint32_t>(code));
        const bool isButtonCode = code % 8 == 0 && code != 152 && code != 208;
        if (!isButtonCode) {
            EXPECT_EQ(button, NoButton) << code;
            continue;
        }
        ASSERT_LT(button, ButtonCount) << code;
        EXPECT_EQ(ButtonCatalogue[button].PlainCode, code);
        EXPECT_TRUE(buttonsSeen.insert(button).second) << "button mapped twice: " << int(button);
    }
    EXPECT_EQ(buttonsSeen.size(), 30u);
    // Blank and the four colour buttons cannot be pressed in the plain interface.
    for (int missing : {24, 31, 32, 33, 34}) EXPECT_EQ(buttonsSeen.count(missing), 0u) << missing;
}

TEST(Buttons, KnownCodesAndLowByteRule) {
    struct Case {
        ButtonIndex (*map)(std::uint32_t);
        std::uint32_t code;
        ButtonIndex expected;
    };
    const Case cases[] = {
        {MapCodeReadyFlag, 163, 0},        {MapCodeReadyFlag, 128, 13},     {MapCodeReadyFlag, 160, NoButton},
        {MapCodeReadyFlag, 191, NoButton}, {MapCodeReadyFlag, 0x1A3, 0},    {MapCodePlain, 0, 25},
        {MapCodePlain, 248, 30},           {MapCodePlain, 152, NoButton},   {MapCodePlain, 208, NoButton},
        {MapCodePlain, 1, NoButton},       {MapCodePlain, 264, 23},         {MapCodePlain, 0xFFFFFF08u, 23},
    };
    for (const Case& c : cases) EXPECT_EQ(c.map(c.code), c.expected) << c.code;
}

}  // namespace
