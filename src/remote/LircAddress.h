// The address of a LIRC server, as written in Server= of [Lirc]: a host name,
// an IPv4 address, or an IPv6 address in brackets, each with an optional
// ":port" (8765 when left out): "localhost", "192.168.1.20:8765",
// "[::1]:8765", "lirc-pi.local".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvo::remote {

inline constexpr std::uint16_t LircDefaultPort = 8765;

struct LircServerAddress {
    std::string Host;  // a host name, an IPv4 address, or an IPv6 address without brackets
    std::uint16_t Port = LircDefaultPort;
    friend bool operator==(const LircServerAddress&, const LircServerAddress&) = default;
};

// Server='s text as the program keeps it: without the blanks and tabs
// around it. The one place that trims it, for the file, the link and the
// Receiver window's edit alike.
std::string_view TrimmedLircServer(std::string_view text);

// The address of Server='s text, or none for text that is not one: empty
// text (for the settings, an empty Server= means no server; check that
// first), blanks or other bytes outside a host name anywhere, an empty host,
// an IPv4-looking host that is not four numbers 0 to 255, an IPv6 address
// without brackets or not well formed, an unclosed bracket, a port that is
// not decimal digits or is 0 or above 65535, anything after the port.
// Host names are letters, digits, '-', '_' and '.' between labels of 1 to 63
// bytes, 253 bytes at most (a final dot is allowed). An IPv6 address may
// carry a zone ("[fe80::1%12]").
std::optional<LircServerAddress> ParseLircServerAddress(std::string_view text);

// The text of Server= for an address: the port only when it is not 8765,
// brackets around an IPv6 address. For any address ParseLircServerAddress
// gave, parsing the text gives it back.
std::string FormatLircServerAddress(const LircServerAddress& address);

}  // namespace telvo::remote
