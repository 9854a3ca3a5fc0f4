#include "remote/LircAddress.h"

#include "text/HexDigit.h"

namespace telvo::remote {

std::string_view TrimmedLircServer(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return text::HexDigitValue(c) >= 0; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Four decimal numbers 0 to 255, separated by dots.
bool IsIpv4(std::string_view text) {
    int parts = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = pos;
        unsigned value = 0;
        // At most three digits are taken, so value stays small; in "1234" the fourth digit then
        // stands where a dot must be and the text fails. Leading zeros pass.
        while (pos < text.size() && IsDigit(text[pos]) && pos - start < 3)
            value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
        if (pos == start || value > 255) return false;
        if (++parts == 4) return pos == text.size();
        if (pos == text.size() || text[pos] != '.') return false;
        ++pos;
    }
}

// Groups of 1 to 4 hex digits separated by colons, the last of the address
// possibly an IPv4 address (two groups' worth); counts them into groups.
bool CountIpv6Groups(std::string_view part, bool endsAddress, int& groups) {
    // An empty part is the side of a "::" with nothing on it, as both sides are in "::" alone. An
    // empty whole address also passes here but fails the count of 8 in IsIpv6.
    if (part.empty()) return true;
    while (true) {
        const std::size_t colon = part.find(':');
        const std::string_view group = part.substr(0, colon);
        if (colon == std::string_view::npos && endsAddress && group.find('.') != std::string_view::npos) {
            if (!IsIpv4(group)) return false;
            groups += 2;
            return true;
        }
        // The empty case also catches a single colon at either end and the third colon of ":::".
        if (group.empty() || group.size() > 4) return false;
        for (const char c : group)
            if (!IsHexDigit(c)) return false;
        ++groups;
        if (colon == std::string_view::npos) return true;
        part.remove_prefix(colon + 1);
    }
}

// An IPv6 address in its text forms ("::" once at most, an IPv4 tail), with
// an optional zone after '%'.
bool IsIpv6(std::string_view text) {
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        const std::string_view zone = text.substr(percent + 1);
        if (zone.empty()) return false;
        for (const char c : zone)
            if (!IsLetterOrDigit(c) && c != '-' && c != '_' && c != '.') return false;
        text = text.substr(0, percent);
    }
    int groups = 0;
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) return CountIpv6Groups(text, true, groups) && groups == 8;
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return false;
    // The part before the gap does not end the address, so a dotted group there fails as hex. The
    // gap must stand for at least one group, hence 7 at most: "fe80::1" counts 2.
    return CountIpv6Groups(text.substr(0, gap), false, groups) && CountIpv6Groups(after, true, groups) &&
           groups <= 7;
}

// Labels of letters, digits, '-' and '_' separated by dots; all digits and
// dots only as an IPv4 address.
bool IsHostName(std::string_view text) {
    // One closing dot is allowed and not counted in the length; a second one leaves an empty last
    // label, which fails below.
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    if (text.empty() || text.size() > 253) return false;
    bool onlyDigits = true;
    std::size_t label = 0;
    for (const char c : text) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
            continue;
        }
        if (!IsLetterOrDigit(c) && c != '-' && c != '_') return false;
        if (!IsDigit(c)) onlyDigits = false;
        if (++label > 63) return false;
    }
    if (label == 0) return false;
    return !onlyDigits || IsIpv4(text);
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned long value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Checked at each digit, so a long run of digits stops before value can overflow.
        if (value > 65535) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

// "[::1]:8000" gives host "::1" and port 8000. With no port in the text, Port keeps the value the
// structure starts with.
std::optional<LircServerAddress> ParseLircServerAddress(std::string_view text) {
    LircServerAddress address;
    std::string_view host = text;
    std::string_view rest;  // what follows the host: empty or ":port"
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!IsIpv6(host)) return std::nullopt;
    } else {
        const std::size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            // A second colon: an IPv6 address without its brackets.
            if (text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
            host = text.substr(0, colon);
            rest = text.substr(colon);
        }
        if (!IsHostName(host)) return std::nullopt;
    }
    if (!rest.empty()) {
        // Only the bracketed form can fail here, as in "[::1]x"; the other form cuts rest at its
        // colon. A colon with nothing after it fails in ParsePort.
        if (rest.front() != ':') return std::nullopt;
        const std::optional<std::uint16_t> port = ParsePort(rest.substr(1));
        if (!port) return std::nullopt;
        address.Port = *port;
    }
    address.Host = std::string(host);
    return address;
}

std::string FormatLircServerAddress(const LircServerAddress& address) {
    // A host with a colon is IPv6 and gets its brackets back, since the parser refuses it without
    // them.
    std::string text = address.Host.find(':') != std::string::npos ? '[' + address.Host + ']' : address.Host;
    if (address.Port != LircDefaultPort) text += ':' + std::to_string(address.Port);
    return text;
}

}  // namespace telvo::remote
