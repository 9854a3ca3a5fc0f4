// The bindings of [Keys]: what a value names, the table the hook decides
// from, and the name a pressed key is learned as.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "remote/KeyBindings.h"
#include "support/FakeKeyboard.h"

using namespace telvo::remote;

namespace {

constexpr std::uint8_t VkHome = 0x24, VkEnter = 0x0D, VkF13 = 0x7C, VkPlay = 0xB3, VkF1 = 0x70, VkLeft = 0x25;

TEST(KeyBindings, ValuesNameATokenOrOneCharacterAndWriteBackAsRead) {
    const struct {
        const char* value;
        std::optional<KeyName> name;
    } cases[] = {
        {"_PLAY_", KeyName{false, telvo::keys::KeyCodeMediaPlayPause}},
        {"_ENTER_", KeyName{false, telvo::keys::KeyCodeEnter}},
        {"_F13_", KeyName{false, telvo::keys::KeyCodeF13}},
        {"_F24_", KeyName{false, telvo::keys::KeyCodeF13 + 11}},
        {"_HOME_", KeyName{false, telvo::keys::KeyCodeHome}},
        {"_BKSP_", KeyName{false, telvo::keys::KeyCodeBackspace}},
        {"_APPS_", KeyName{false, telvo::keys::KeyCodeApps}},
        {"f", KeyName{true, 'f'}},
        {"F", KeyName{true, 'F'}},
        {"_", KeyName{true, '_'}},
        {" ", KeyName{true, ' '}},
        {"\xE9", KeyName{true, 0xE9}},
        // No key: modifier tokens, the wait, other case, two characters,
        // control bytes, nothing.
        {"_SHDN_", std::nullopt},
        {"_CTRLUP_", std::nullopt},
        {"_ALTDN_", std::nullopt},
        {"_WINDN_", std::nullopt},
        {"_WINUP_", std::nullopt},
        {"_WAIT_", std::nullopt},
        {"_play_", std::nullopt},
        {"_PLAY", std::nullopt},
        {"ff", std::nullopt},
        {"_PLAY__PLAY_", std::nullopt},
        {"\t", std::nullopt},
        {"\x7F", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseKeyName(c.value), c.name) << "\"" << c.value << "\"";
        if (c.name) EXPECT_EQ(FormatKeyName(*c.name), c.value);
    }
    // Every token that names a key writes back as itself.
    for (const telvo::keys::KeyToken& token : telvo::keys::KeyTokens)
        if (const std::optional<KeyName> name = ParseKeyName(token.Name)) EXPECT_EQ(FormatKeyName(*name), token.Name);
}

TEST(KeyBindings, LearnMovesAKeyAndTheLowerButtonWinsAKeyBoundTwice) {
    FakeKeyboard layout;
    KeyBindings bindings;
    EXPECT_TRUE(bindings.Empty());
    bindings.Set(21, KeyName{false, telvo::keys::KeyCodeMediaPlayPause});
    bindings.Set(5, KeyName{false, telvo::keys::KeyCodeMediaPlayPause});
    bindings.Set(9, KeyName{true, 'f'});
    bindings.Set(3, KeyName{true, 'F'});  // the same key as f
    bindings.Set(40, KeyName{true, 'x'});  // no such button
    EXPECT_EQ(bindings.Count(), 4);
    const KeyTable table = KeyTable::Build(bindings, layout);
    EXPECT_EQ(table.ButtonOf({VkPlay, true}), 5);
    EXPECT_EQ(table.ButtonOf({'F', false}), 3);
    EXPECT_EQ(table.ButtonOf({'X', false}), NoButton);

    bindings.Learn(30, KeyName{false, telvo::keys::KeyCodeMediaPlayPause});
    EXPECT_EQ(bindings[5], std::nullopt);
    EXPECT_EQ(bindings[21], std::nullopt);
    EXPECT_EQ(bindings[30], (KeyName{false, telvo::keys::KeyCodeMediaPlayPause}));
    EXPECT_EQ(bindings[9], (KeyName{true, 'f'}));
    EXPECT_EQ(bindings[200], std::nullopt);
}

TEST(KeyBindings, TheTableBindsTheKeysTheSynthesiserSends) {
    FakeKeyboard layout;
    // A layout where z and y swap places (as on a German keyboard), and no
    // key types the euro sign.
    layout.SetKey('z', 'Y');
    layout.SetKey('y', 'Z');
    KeyBindings bindings;
    bindings.Set(0, ParseKeyName("_HOME_"));
    bindings.Set(1, ParseKeyName("_ENTER_"));
    bindings.Set(2, ParseKeyName("_F13_"));
    bindings.Set(3, ParseKeyName("_F1_"));
    bindings.Set(4, ParseKeyName("z"));
    bindings.Set(5, ParseKeyName("\x80"));
    bindings.Set(6, ParseKeyName("_LEFT_"));
    bindings.Set(7, ParseKeyName("_PLAY_"));
    const KeyTable table = KeyTable::Build(bindings, layout);
    const struct {
        PhysicalKey key;
        ButtonIndex button;
    } cases[] = {
        {{VkHome, true}, 0},     {{VkHome, false}, NoButton},  // the keypad's Home is not the dedicated one
        {{VkLeft, true}, 6},     {{VkLeft, false}, NoButton},
        {{VkEnter, false}, 1},   {{VkEnter, true}, 1},         // the main Enter and the keypad's
        {{VkF13, false}, 2},     {{VkF1, false}, 3},
        {{VkPlay, true}, 7},     {{VkPlay, false}, 7},
        {{'Y', false}, 4},       {{'Z', false}, NoButton},
        {{0x80, false}, NoButton}, {{0xFF, false}, NoButton},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.ButtonOf(c.key), c.button) << int(c.key.VirtualKey) << (c.key.Extended ? " extended" : "");
    EXPECT_FALSE(table.Empty());
    EXPECT_TRUE(KeyTable::Build(KeyBindings(), layout).Empty());
}

TEST(KeyBindings, APressedKeyIsLearnedAsItsTokenOrItsPlainCharacter) {
    FakeKeyboard layout;
    const struct {
        PhysicalKey key;
        const char* learned;  // nullptr: not learned
    } cases[] = {
        {{VkPlay, true}, "_PLAY_"},
        {{VkF13, false}, "_F13_"},
        {{VkEnter, false}, "_ENTER_"},
        {{VkEnter, true}, "_ENTER_"},
        {{VkHome, true}, "_HOME_"},
        {{'F', false}, "f"},
        {{'5', false}, "5"},
        {{0xBA, false}, ";"},
        {{0x20, false}, " "},
        {{VkHome, false}, nullptr},  // the keypad's Home: no token names it
        {{0x61, false}, nullptr},    // the keypad's 1 types a 1, which names the top row's key
        {{0x10, false}, nullptr}, {{0xA1, false}, nullptr}, {{0x11, false}, nullptr},
        {{0x12, false}, nullptr}, {{0x5B, true}, nullptr},  {{0x5C, true}, nullptr},
        {{0x14, false}, nullptr}, {{0x90, true}, nullptr},  {{0x91, false}, nullptr},
        {{0x1B, false}, nullptr},
        {{0xE8, false}, nullptr},  // no token, no character
    };
    layout.Typed[0x61] = '1';
    for (const auto& c : cases) {
        const std::optional<KeyName> name = LearnableKeyName(c.key, layout);
        EXPECT_EQ(name ? FormatKeyName(*name) : "(none)", c.learned ? c.learned : "(none)") << int(c.key.VirtualKey);
    }
}

}  // namespace
