// Which of the 35 buttons a LIRC signal drives: the user's bindings of
// section [Lirc] of remote.ini first, then the standard names that lircd
// configurations use for buttons with a plain meaning (KEY_VOLUMEUP drives
// "Volume +" from any remote). Names are compared exactly, case and all, as
// the server sends them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "remote/Buttons.h"

namespace telvo::remote {

// A standard name (Linux input event names, as in lircd's namespace) and the
// button it drives.
struct LircStandardName {
    std::string_view Name;
    ButtonIndex Button;
};

// Every standard name, ordered by button (a button's names lie together).
extern const std::array<LircStandardName, 39> LircStandardNames;

// The button a standard name drives, NoButton for any other name.
ButtonIndex StandardNameButton(std::string_view buttonName);
// The standard names that drive a button (empty for a button without one, or
// for an index of 35 or more).
std::span<const LircStandardName> StandardNamesOf(ButtonIndex button);

// The remote name of a binding that any remote matches.
inline constexpr std::string_view LircAnyRemote = "*";

// One binding: a button name and a remote name as the server sends them, or
// LircAnyRemote. Written in remote.ini as the value "<button name> <remote
// name>": "27=KEY_VOLUMEUP myremote", "5=KEY_OK *".
struct LircBinding {
    std::string Button;
    std::string Remote;

    bool AnyRemote() const { return Remote == LircAnyRemote; }
    bool Matches(std::string_view button, std::string_view remote) const {
        return button == Button && (AnyRemote() || remote == Remote);
    }
    friend bool operator==(const LircBinding&, const LircBinding&) = default;
};

// The binding of a value of [Lirc], or none for a value that no line of a
// server could ever match: other than two names separated by one or more
// blanks (blanks before and after are allowed), a name with a byte outside
// printable ASCII, or names too long to fit a line together. The settings
// reader skips such a value.
std::optional<LircBinding> ParseLircBinding(std::string_view value);
// The value text of a binding: its two names and one blank between. For any
// binding ParseLircBinding accepted, parsing the text gives it back.
std::string FormatLircBinding(const LircBinding& binding);

// How a signal found its button.
enum class LircMatchKind : std::uint8_t {
    None,          // not bound: the signal presses nothing
    Binding,       // a binding of the user's
    StandardName,  // its button name is a standard name
};

struct LircMatch {
    ButtonIndex Button = NoButton;
    LircMatchKind Kind = LircMatchKind::None;
    friend bool operator==(const LircMatch&, const LircMatch&) = default;
};

// One optional binding per button.
class LircBindings {
public:
    // The binding of a button; none for an index of 35 or more.
    const std::optional<LircBinding>& operator[](ButtonIndex button) const;
    // Sets or (with none) removes a button's binding; an index of 35 or more
    // is ignored.
    void Set(ButtonIndex button, std::optional<LircBinding> binding);
    // A learned key: binds it to the button and removes it from every other
    // button, so the key moves. A key bound to one remote moves from the
    // bindings of that remote (a binding of the same button name to any
    // remote stays, for the other remotes); a key bound to any remote moves
    // from every binding of that button name.
    void Learn(ButtonIndex button, LircBinding binding);
    // No button has a binding (then [Lirc] needs none written).
    bool Empty() const;

    // The button a signal drives: a binding to the signal's own remote first,
    // then a binding to any remote (of either kind, the lowest button index
    // wins when two buttons bind the same key), then the standard name, else
    // none. A binding wins over the standard name even where the standard
    // name would drive another button.
    LircMatch Resolve(std::string_view button, std::string_view remote) const;

    friend bool operator==(const LircBindings&, const LircBindings&) = default;

private:
    std::array<std::optional<LircBinding>, ButtonCount> bindings_{};
};

}  // namespace telvo::remote
