// The low-level keyboard hook as the portable core sees it: the event, what
// the hook thread asks about the window in front, where it hands its outcome,
// and the hook itself for the watchdog.
#pragma once

#include <cstdint>
#include <string_view>

#include "remote/Buttons.h"

namespace telvo::remote {

// A copy of remote/KeyBindings.h's PhysicalKey until that header is merged
// (then this one includes it instead).
// A key of the keyboard as the hook sees it.
struct PhysicalKey { std::uint8_t VirtualKey = 0; bool Extended = false; };

}  // namespace telvo::remote

namespace telvo::remote {
// One key event as a low-level keyboard hook gets it.
struct HookKeyEvent {
    PhysicalKey Key;
    std::uint16_t ScanCode = 0;
    bool Up = false;           // a release
    bool OwnKey = false;       // typed by this program: its mark in the event's extra information
    std::uint32_t Time = 0;    // the event's time, ms (the system's tick count)
};
// What the hook thread asks about the moment of a bound key's press. Called on the hook thread only,
// and only for bound keys or while learning; never sends a message to another window.
class KeyForegroundPort {
public:
    enum class Front : std::uint8_t { Other, OwnWindow, ReceiverWindow };
    virtual ~KeyForegroundPort() = default;
    virtual bool ModifierDown() = 0;         // Ctrl, Alt or a Windows key down now
    virtual Front WhatIsInFront() = 0;       // a window of this program (any), the Receiver window
    virtual std::string_view Caption() = 0;  // the window in front's caption, ANSI, at most 79 chars
};
// Where the hook thread hands its outcome to the user-interface thread. Never blocks (PostMessage).
class KeyPressSink {
public:
    virtual ~KeyPressSink() = default;
    virtual void Pressed(ButtonIndex button) = 0;      // a taken press to carry out
    virtual void Learned(PhysicalKey key) = 0;         // the key a learning waited for
};
// The hook itself, for the watchdog: Install puts a new hook in (before the old one is removed,
// so no key slips through), Remove takes it out.
class KeyHookPort {
public:
    virtual ~KeyHookPort() = default;
    virtual bool Install() = 0;
    virtual void Remove() = 0;
    virtual std::uint32_t LastInputTime() = 0;   // GetLastInputInfo's tick
};
}
