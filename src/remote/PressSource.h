// Where a press came from, for the activity log: the receiver and what it
// heard (the card's code as the map saw it, a LIRC server's button and
// remote, a key of the keyboard by its name in [Keys], a HID usage). Fixed buffers, so a
// press carries it without touching the heap; longer names are cut.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvo::remote {

enum class PressOrigin : std::uint8_t { Card, Lirc, Key, Hid };

struct PressSource {
    static constexpr std::size_t NameSize = 64;

    PressOrigin Origin = PressOrigin::Card;
    std::uint8_t Code = 0;                  // the card's code, as the map saw it
    std::array<char, NameSize> Name{};      // LIRC: the button; a key: its name ("_PLAY_"); HID: its usage ("FFBC:5B")
    std::array<char, NameSize> Remote{};    // LIRC: the remote

    static PressSource Card(std::uint8_t code) {
        PressSource source;
        source.Code = code;
        return source;
    }
    static PressSource Lirc(std::string_view button, std::string_view remote) {
        PressSource source;
        source.Origin = PressOrigin::Lirc;
        Copy(source.Name, button);
        Copy(source.Remote, remote);
        return source;
    }
    static PressSource Key(std::string_view name) {
        PressSource source;
        source.Origin = PressOrigin::Key;
        Copy(source.Name, name);
        return source;
    }

    static PressSource Hid(std::string_view usage) {
        PressSource source;
        source.Origin = PressOrigin::Hid;
        Copy(source.Name, usage);
        return source;
    }

    std::string_view NameText() const { return Name.data(); }
    std::string_view RemoteText() const { return Remote.data(); }

    // "card 0x8E", "LIRC KEY_VOLUMEUP myremote", "key _PLAY_", "HID FFBC:5B".
    std::string Text() const;

private:
    static void Copy(std::array<char, NameSize>& to, std::string_view text) {
        const std::size_t length = text.size() < NameSize - 1 ? text.size() : NameSize - 1;
        text.copy(to.data(), length);
        to[length] = '\0';
    }
};

}  // namespace telvo::remote
