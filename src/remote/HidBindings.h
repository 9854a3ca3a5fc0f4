// Which of the 35 buttons a HID usage drives: the bindings of section [Hid]
// of remote.ini ("31=FFBC:5B", "5=000C:0041@1784:0008"), then the standard
// usages that need no setup. Usages that Windows itself turns into keys or
// app commands are never taken, so no button acts twice.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "remote/Buttons.h"
#include "remote/HidUsage.h"

namespace telvo::remote {

// A binding: the usage, and the device's make when only that make's usage
// counts.
struct HidBinding {
    HidUsage Usage;
    std::optional<HidDeviceId> Device;
    friend bool operator==(const HidBinding&, const HidBinding&) = default;
};

// A value of [Hid]: PAGE:USAGE in hex, 1 to 4 digits each, either case,
// optionally @VID:PID the same way. None for anything else, for a page or
// usage of 0, for the pages Windows keeps (generic desktop, keyboard) and for
// a usage WindowsHandles.
std::optional<HidBinding> ParseHidBinding(std::string_view value);
// "FFBC:5B", "000C:0041": the page in 4 digits, the usage in 2 on a
// vendor-defined page (FF00 and up) when it fits, else in 4; upper case.
std::string FormatHidUsage(HidUsage usage);
// The usage, then "@1784:0008" for a device. ParseHidBinding gives it back.
std::string FormatHidBinding(const HidBinding& binding);

// Usages Windows turns into keys, app commands or system actions itself
// (volume, mute, play/pause, stop, next, previous, the browser and launch
// keys, everything of the generic desktop and keyboard pages): the HID
// receiver leaves them alone, even when a remote sends them.
bool WindowsHandles(HidUsage usage);

// A usage that drives a button with no setup, and what it is.
struct HidStandardUsage {
    HidUsage Usage;
    ButtonIndex Button;
    const char* Meaning;  // "Red", "Live TV"
};
std::span<const HidStandardUsage> HidStandardUsages();
// The button a standard usage drives, NoButton for any other usage.
ButtonIndex StandardHidButton(HidUsage usage);

// One optional binding per button.
class HidBindings {
public:
    const std::optional<HidBinding>& operator[](ButtonIndex button) const;
    // Sets or (with none) removes a button's binding; 35 or more is ignored.
    void Set(ButtonIndex button, std::optional<HidBinding> binding);
    // A learned usage: bound to the button (from any device) and removed from
    // every other button bound to the same usage, so it moves.
    void Learn(ButtonIndex button, HidUsage usage);
    bool Empty() const;
    int Count() const;
    // The button a usage from a device drives: the lowest-numbered button
    // bound to it (from any device, or from this make), else the standard
    // usage's button; NoButton for a usage WindowsHandles.
    ButtonIndex ButtonOf(HidUsage usage, HidDeviceId device) const;
    friend bool operator==(const HidBindings&, const HidBindings&) = default;

private:
    std::array<std::optional<HidBinding>, ButtonCount> bindings_{};
};

}  // namespace telvo::remote
