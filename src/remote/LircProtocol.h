// The line protocol of a LIRC server (lircd --listen, WinLIRC): for every
// decoded signal the server sends one line
//     <code, hex> <repeat count, hex> <button name> <remote name>\n
// such as "0000000000eab154 00 KEY_PLAY myremote". Count 0 is a new press,
// 1, 2, ... the same button held. Packets from a line "BEGIN" to a line "END"
// (lircd's notice of a reload, replies to commands) carry no signal.
//
// Here: one line into a signal (ParseLircLine), and the byte stream into
// lines, bounded (LircLineReader). What a signal does is LircReceiver's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace telvo::remote {

// The longest line kept, in bytes before its line end (LF, or CR LF). A longer
// line is dropped whole, up to its LF.
inline constexpr std::size_t LircMaxLineLength = 255;
// A packet ends at its "END" or after this many lines following its "BEGIN".
inline constexpr int LircMaxPacketLines = 16;

// Suffixes a server appends to a button's name for its release: "_UP" is
// lircd's (--release), "_EVUP" lircd-uinput's; both are taken.
inline constexpr std::array<std::string_view, 2> LircReleaseSuffixes{{"_UP", "_EVUP"}};

// One well-formed line. The names are views into the line they were parsed
// from.
struct LircSignal {
    std::uint64_t Code = 0;   // 1 to 16 hex digits
    std::uint32_t Count = 0;  // 1 to 8 hex digits; 0 is a new press
    std::string_view Button;  // as sent
    std::string_view Remote;
    // Length of the release suffix that Button ends with, 0 for none. Whether
    // the line is a release is decided by the receiver: "KEY_UP" is also the
    // name of an arrow key, so only a line that names the button being held
    // (KEY_UP_UP while KEY_UP is held) is taken as its release.
    std::uint8_t ReleaseSuffixLength = 0;

    // Button without its release suffix.
    std::string_view ReleasedButton() const { return Button.substr(0, Button.size() - ReleaseSuffixLength); }
};

// A blank between fields: space or tab.
constexpr bool IsLircBlank(char c) { return c == ' ' || c == '\t'; }
// A byte of a name: printable ASCII, no blank (0x21 to 0x7E).
constexpr bool IsLircNameByte(char c) { return c >= 0x21 && c <= 0x7E; }

// The signal of one line (without its LF; a trailing CR is ignored), or none
// for anything that is not exactly four fields separated by one or more
// blanks: a hex code of 1 to 16 digits, a hex count of 1 to 8 digits, and two
// names of name bytes. Nothing may stand before the first field or after the
// fourth.
std::optional<LircSignal> ParseLircLine(std::string_view line);

// Cuts the bytes a server sends into lines, in a buffer of fixed size: lines
// split over any number of reads come out as if read at once. Lines longer
// than LircMaxLineLength and the lines of BEGIN ... END packets are consumed
// here and never come out. Memory stays the object's own whatever the bytes.
class LircLineReader {
public:
    // Consumes `input` from the front up to and including the LF that ends the
    // next line to come out, and returns that line without its line end (LF,
    // or CR LF). The view is valid until the next call or Reset, and as long
    // as the bytes of `input` are. Returns nothing once `input` is used up; an
    // unfinished line is kept for the next call.
    std::optional<std::string_view> NextLine(std::string_view& input);

    // Forgets the unfinished line and any packet (a new connection).
    void Reset();

    // Bytes of an unfinished line held (at most LircMaxLineLength + 1: a
    // line of full length and its CR).
    std::size_t BufferedBytes() const { return buffered_; }
    bool InPacket() const { return packetLines_ >= 0; }

private:
    // What a complete line is: a line to come out, or consumed here.
    bool Deliver(std::string_view line, bool overlong);

    static constexpr std::size_t Capacity = LircMaxLineLength + 1;
    std::array<char, Capacity> buffer_{};
    std::size_t buffered_ = 0;
    bool overlong_ = false;     // dropping the rest of a line that did not fit
    int packetLines_ = -1;      // lines of the open packet, -1 outside one
};

}  // namespace telvo::remote
