// Sendkey2, the keystroke synthesiser: types an expanded key sequence as key
// presses and releases, one step after the other, into whichever window has
// the keyboard focus.
#pragma once

#include <array>
#include <cstdint>

#include "keys/KeyNotation.h"
#include "keys/KeyboardPort.h"

namespace telvo::keys {

// Virtual keys of the navigation key codes 240 to 249: Home, End, Up, Down,
// Left, Right, Page Up, Page Down, Insert, Delete.
inline constexpr std::array<std::uint8_t, 10> NavigationKeys{36, 35, 38, 40, 37, 39, 33, 34, 45, 46};
// Virtual keys of the modifier steps: 250/251 Shift, 252/253 Ctrl, 254/255 Alt.
inline constexpr std::array<std::uint8_t, 3> ModifierKeys{16, 17, 18};
// Event flags of a modifier step, indexed by whether it is a press.
inline constexpr std::array<std::uint32_t, 2> ModifierEventFlags{KeyEventKeyUp, 0};

// A key of the keyboard as it sends itself: virtual key, scan code, and
// whether the scan code comes after the E0 prefix (the extended flag).
struct KeyboardKey {
    std::uint8_t VirtualKey;
    std::uint8_t ScanCode;
    bool Extended;
};

// The left Windows key of _WINDN_ and _WINUP_.
inline constexpr KeyboardKey WindowsKey{0x5B, 0x5B, true};
// The keys of the key codes from KeyCodeApps to KeyCodeF13 + 11, in that
// order, as a keyboard of the PC sends them. Fixed here rather than asked of
// the layout: MapVirtualKey knows no scan code for the media keys on some
// layouts, and the extended flag is what tells Windows these keys from the
// keypad's.
inline constexpr std::array<KeyboardKey, 25> AddedKeys{{
    {0x5D, 0x5D, true},  // Apps
    {0xAF, 0x30, true},  // volume up
    {0xAE, 0x2E, true},  // volume down
    {0xAD, 0x20, true},  // volume mute
    {0xB3, 0x22, true},  // media play/pause
    {0xB2, 0x24, true},  // media stop
    {0xB0, 0x19, true},  // next track
    {0xB1, 0x10, true},  // previous track
    {0xA6, 0x6A, true},  // browser back
    {0xA7, 0x69, true},  // browser forward
    {0xA8, 0x67, true},  // browser refresh
    {0x2C, 0x37, true},  // Print Screen
    {0x13, 0x45, false}, // Pause/Break
    {0x7C, 0x64, false}, // F13 to F24
    {0x7D, 0x65, false},
    {0x7E, 0x66, false},
    {0x7F, 0x67, false},
    {0x80, 0x68, false},
    {0x81, 0x69, false},
    {0x82, 0x6A, false},
    {0x83, 0x6B, false},
    {0x84, 0x6C, false},
    {0x85, 0x6D, false},
    {0x86, 0x6E, false},
    {0x87, 0x76, false},
}};
static_assert(KeyCodeApps + AddedKeys.size() == KeyCodeWait);

// The Shift that wraps a character typed with Shift: fixed virtual key and
// scan code.
inline constexpr std::uint8_t AutomaticShiftKey = 16;
inline constexpr std::uint8_t AutomaticShiftScanCode = 42;

// Sends every step of the sequence, in order, and lets waiting messages run
// after each one; a wait step lets them run for WaitMilliseconds instead.
// Every character arrives as itself whatever the state of Caps Lock (which
// is never touched) and whether or not the layout types it through a dead
// key; a double-byte character of the ANSI code page is one character. While
// the sequence's own steps hold Ctrl, Alt or the Windows key, a character is
// a shortcut instead: its key, Caps Lock and dead keys aside. A Shift that
// the steps hold stays down until their release step. A message handled in a
// yield may call SendKeySequence again: the nested call types its whole
// sequence first, and this call then goes on with its own copy of the steps
// and its own ModifierHeld. Nothing is released at the end. Allocates nothing
// on the heap.
//
// ending is read after every step: once it is true (the program is being
// ended), the typing stops there, after releasing every modifier that the
// sequence's own steps hold, so that no Windows or Ctrl key stays down (an
// unassigned key, 0xE8, pressed first while the Windows key or Alt is held,
// so that their release opens no menu).
void SendKeySequence(KeyboardPort& keyboard, ExpandedSequence sequence, const bool& ending);
// The same, never ending early.
void SendKeySequence(KeyboardPort& keyboard, ExpandedSequence sequence);

}  // namespace telvo::keys
