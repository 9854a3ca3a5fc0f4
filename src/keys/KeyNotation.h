// Key sequence notation: plain text with key tokens such as "_ENTER_" or
// "_ALTDN_". A key sequence is stored as the user typed it and expanded anew
// on every press.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace telvo::keys {

// The internal key code of a token: 8, 9, 13, 27 and 228 to 255 for the
// first 32 tokens, as they always were; 256 and up for the keys added later
// (the Windows key, media keys, F13 to F24, the wait), which no byte can hold.
using KeyCode = std::uint16_t;

// One step of an expanded sequence. A key step carries the internal key code
// of a token; a text step carries a character of the user's text, whatever
// its value, so text never turns into a key.
enum class KeyStepKind : std::uint8_t { Text, Key };

struct KeyStep {
    KeyStepKind Kind = KeyStepKind::Text;
    KeyCode Value = 0;  // the character's ANSI byte, or the internal key code

    friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

constexpr KeyStep TextStep(std::uint8_t character) { return {KeyStepKind::Text, character}; }
constexpr KeyStep KeyCodeStep(KeyCode keyCode) { return {KeyStepKind::Key, keyCode}; }

using ExpandedSequence = std::vector<KeyStep>;

// Internal key codes of the tokens.
enum : KeyCode {
    KeyCodeBackspace = 8,
    KeyCodeTab = 9,
    KeyCodeEnter = 13,
    KeyCodeEscape = 27,
    KeyCodeF1 = 228,        // F1 to F12: 228 to 239
    KeyCodeHome = 240,      // the ten navigation keys: 240 to 249
    KeyCodeShiftDown = 250, // modifier steps: 250 to 255, press even, release odd
    KeyCodeCtrlDown = 252,
    KeyCodeAltDown = 254,
    // The keys added later, in their table order.
    KeyCodeWindowsDown = 256,  // the left Windows key held, like Ctrl and Alt
    KeyCodeWindowsUp = 257,
    KeyCodeApps = 258,  // the menu key
    KeyCodeVolumeUp = 259,
    KeyCodeVolumeDown = 260,
    KeyCodeVolumeMute = 261,
    KeyCodeMediaPlayPause = 262,
    KeyCodeMediaStop = 263,
    KeyCodeMediaNextTrack = 264,
    KeyCodeMediaPreviousTrack = 265,
    KeyCodeBrowserBack = 266,
    KeyCodeBrowserForward = 267,
    KeyCodeBrowserRefresh = 268,
    KeyCodePrintScreen = 269,
    KeyCodePause = 270,
    KeyCodeF13 = 271,  // F13 to F24: 271 to 282
    KeyCodeWait = 283, // a pause in the typing, no key
};

// How long one _WAIT_ pauses the typing.
inline constexpr unsigned WaitMilliseconds = 100;

struct KeyToken {
    std::string_view Name;  // with both underscores
    KeyCode Code;
};

// The tokens in the order in which expansion handles them: where two tokens
// share an underscore, the one higher in this table wins it. The first 32
// are the original notation; the rest came later, after them, so that a
// sequence spelling none of their names expands as it always did.
inline constexpr std::array<KeyToken, 60> KeyTokens{{
    {"_BKSP_", 8},    {"_TAB_", 9},     {"_ENTER_", 13},  {"_ESC_", 27},
    {"_F1_", 228},    {"_F2_", 229},    {"_F3_", 230},    {"_F4_", 231},
    {"_F5_", 232},    {"_F6_", 233},    {"_F7_", 234},    {"_F8_", 235},
    {"_F9_", 236},    {"_F10_", 237},   {"_F11_", 238},   {"_F12_", 239},
    {"_HOME_", 240},  {"_END_", 241},   {"_UP_", 242},    {"_DOWN_", 243},
    {"_LEFT_", 244},  {"_RIGHT_", 245}, {"_PGUP_", 246},  {"_PGDN_", 247},
    {"_INS_", 248},   {"_DEL_", 249},   {"_SHDN_", 250},  {"_SHUP_", 251},
    {"_CTRLDN_", 252}, {"_CTRLUP_", 253}, {"_ALTDN_", 254}, {"_ALTUP_", 255},
    {"_WINDN_", 256}, {"_WINUP_", 257}, {"_APPS_", 258},
    {"_VOLUP_", 259}, {"_VOLDN_", 260}, {"_MUTE_", 261},
    {"_PLAY_", 262},  {"_STOP_", 263},  {"_NEXTTRACK_", 264}, {"_PREVTRACK_", 265},
    {"_WEBBACK_", 266}, {"_WEBFWD_", 267}, {"_WEBREFRESH_", 268},
    {"_PRTSC_", 269}, {"_BREAK_", 270},
    {"_F13_", 271},   {"_F14_", 272},   {"_F15_", 273},   {"_F16_", 274},
    {"_F17_", 275},   {"_F18_", 276},   {"_F19_", 277},   {"_F20_", 278},
    {"_F21_", 279},   {"_F22_", 280},   {"_F23_", 281},   {"_F24_", 282},
    {"_WAIT_", 283},
}};

// The token of an internal key code ("_ENTER_" for 13), empty for none.
std::string_view TokenName(KeyCode keyCode);

// Replaces every key token by a key step and every other character by a text
// step. For each token of KeyTokens in turn, its occurrences are replaced from
// left to right; an underscore taken by one token is lost to the other. Names
// that are not tokens, and tokens in other case, stay text. Linear in the
// length of the sequence, for sequences of any length.
ExpandedSequence ExpandKeyTokens(std::string_view keySequence);

}  // namespace telvo::keys
