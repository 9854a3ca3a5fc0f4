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

// The Shift that wraps a character typed with Shift: fixed virtual key and
// scan code.
inline constexpr std::uint8_t AutomaticShiftKey = 16;
inline constexpr std::uint8_t AutomaticShiftScanCode = 42;

// Sends every step of the sequence, in order, and lets waiting messages run
// after each one. Every character arrives as itself whatever the state of
// Caps Lock (which is never touched) and whether or not the layout types it
// through a dead key; a double-byte character of the ANSI code page is one
// character. While the sequence's own steps hold Ctrl or Alt, a character is
// a shortcut instead: its key, Caps Lock and dead keys aside. A Shift that
// the steps hold stays down until their release step. A message handled in a
// yield may call SendKeySequence again: the nested call types its whole
// sequence first, and this call then goes on with its own copy of the steps
// and its own ModifierHeld. Nothing is released at the end. Allocates nothing
// on the heap.
void SendKeySequence(KeyboardPort& keyboard, ExpandedSequence sequence);

}  // namespace telvo::keys
