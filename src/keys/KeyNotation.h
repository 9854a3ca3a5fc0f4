// Key sequence notation: plain text with key tokens such as "_ENTER_" or
// "_ALTDN_". A key sequence is stored as the user typed it and expanded anew
// on every press.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace telvo::keys {

// One step of an expanded sequence. A key step carries the internal key code
// of a token (8, 9, 13, 27 and 228 to 255); a text step carries a character of
// the user's text, whatever its value, so text never turns into a key.
enum class KeyStepKind : std::uint8_t { Text, Key };

struct KeyStep {
    KeyStepKind Kind = KeyStepKind::Text;
    std::uint8_t Value = 0;  // the character's ANSI byte, or the internal key code

    friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

constexpr KeyStep TextStep(std::uint8_t character) { return {KeyStepKind::Text, character}; }
constexpr KeyStep KeyCodeStep(std::uint8_t keyCode) { return {KeyStepKind::Key, keyCode}; }

using ExpandedSequence = std::vector<KeyStep>;

// Internal key codes of the tokens.
enum : std::uint8_t {
    KeyCodeBackspace = 8,
    KeyCodeTab = 9,
    KeyCodeEnter = 13,
    KeyCodeEscape = 27,
    KeyCodeF1 = 228,        // F1 to F12: 228 to 239
    KeyCodeHome = 240,      // the ten navigation keys: 240 to 249
    KeyCodeShiftDown = 250, // modifier steps: 250 to 255, press even, release odd
};

struct KeyToken {
    std::string_view Name;  // with both underscores
    std::uint8_t KeyCode;
};

// The tokens in the order in which expansion handles them: where two tokens
// share an underscore, the one higher in this table wins it.
inline constexpr std::array<KeyToken, 32> KeyTokens{{
    {"_BKSP_", 8},    {"_TAB_", 9},     {"_ENTER_", 13},  {"_ESC_", 27},
    {"_F1_", 228},    {"_F2_", 229},    {"_F3_", 230},    {"_F4_", 231},
    {"_F5_", 232},    {"_F6_", 233},    {"_F7_", 234},    {"_F8_", 235},
    {"_F9_", 236},    {"_F10_", 237},   {"_F11_", 238},   {"_F12_", 239},
    {"_HOME_", 240},  {"_END_", 241},   {"_UP_", 242},    {"_DOWN_", 243},
    {"_LEFT_", 244},  {"_RIGHT_", 245}, {"_PGUP_", 246},  {"_PGDN_", 247},
    {"_INS_", 248},   {"_DEL_", 249},   {"_SHDN_", 250},  {"_SHUP_", 251},
    {"_CTRLDN_", 252}, {"_CTRLUP_", 253}, {"_ALTDN_", 254}, {"_ALTUP_", 255},
}};

// Replaces every key token by a key step and every other character by a text
// step. For each token of KeyTokens in turn, its occurrences are replaced from
// left to right; an underscore taken by one token is lost to the other. Names
// that are not tokens, and tokens in other case, stay text. Linear in the
// length of the sequence, for sequences of any length.
ExpandedSequence ExpandKeyTokens(std::string_view keySequence);

}  // namespace telvo::keys
