// The ports of the keyboard hook: what the hook thread gets (HookKeyEvent),
// what it asks about the moment of a bound key's press (KeyForegroundPort),
// where it hands its outcome (KeyPressSink), and the hook itself for the
// watchdog (KeyHookPort). The Win32 side implements them on the hook thread;
// tests fake them.
#pragma once

#include <cstdint>
#include <string_view>

#include "remote/Buttons.h"
#include "remote/KeyBindings.h"

namespace telvo::remote {

// One key event as a low-level keyboard hook gets it.
struct HookKeyEvent {
    PhysicalKey Key;
    std::uint16_t ScanCode = 0;
    bool Up = false;        // a release
    bool OwnKey = false;    // typed by this program: its mark in the event's extra information
    std::uint32_t Time = 0; // the event's time, ms (the system's tick count)
};

// What the hook thread asks about the moment of a bound key's press. Called
// on the hook thread only, and only for bound keys or while learning; never
// sends a message to another window.
class KeyForegroundPort {
public:
    enum class Front : std::uint8_t { Other, OwnWindow, ReceiverWindow };
    virtual ~KeyForegroundPort() = default;
    virtual bool ModifierDown() = 0;         // Ctrl, Alt or a Windows key down now
    virtual Front WhatIsInFront() = 0;       // a window of this program (any), the Receiver window
    virtual std::string_view Caption() = 0;  // the window in front's caption, ANSI, at most 79 chars
    // The file name of the window in front's program, ANSI; empty when it
    // cannot be read. Valid until the next call.
    virtual std::string_view ProgramName() = 0;
};

// Where the hook thread hands its outcome to the user-interface thread.
// Never blocks (PostMessage).
class KeyPressSink {
public:
    virtual ~KeyPressSink() = default;
    virtual void Pressed(ButtonIndex button) = 0;  // a taken press to carry out
    virtual void Learned(PhysicalKey key) = 0;     // the key a learning waited for
    // A taken hold ended, and this many of its repeats pressed nothing.
    virtual void HeldWithoutPress(ButtonIndex button, int repeats) {
        static_cast<void>(button);
        static_cast<void>(repeats);
    }
};

// The hook itself, for the watchdog: Install puts a new hook in (before the
// old one is removed, so no key slips through), Remove takes it out.
class KeyHookPort {
public:
    virtual ~KeyHookPort() = default;
    virtual bool Install() = 0;
    virtual void Remove() = 0;
    virtual std::uint32_t LastInputTime() = 0;  // GetLastInputInfo's tick
};

}  // namespace telvo::remote
