/*
 * Checks reading a server address from text and writing it back, with one table of accepted and
 * refused texts. Each text goes through ParseLircServerAddress, and an accepted one then through
 * FormatLircServerAddress and the parser again, so the two functions must agree with each other as
 * well as with the table. A text without a port gets 8765, and that port is left out again on
 * writing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "remote/LircAddress.h"

using namespace telvo::remote;

namespace {

using namespace std::string_literals;

TEST(LircAddressTest, ServerTexts) {
    struct Case {
        std::string text;
        std::optional<LircServerAddress> address;
        std::string formatted;  // the text written back
    };
    // 63 bytes is the longest label accepted; the refused case that appends an a to it has 64.
    const std::string longLabel(63, 'a');
    // Three labels of 63 bytes, three dots and a last label of 61 make 189 + 3 + 61 = 253 bytes,
    // the longest name accepted. One more b gives 254 bytes with a last label of only 62, so that
    // refusal comes from the total length and not from a label.
    const std::string longName = longLabel + "." + longLabel + "." + longLabel + "." + std::string(61, 'b');
    // An IPv6 address needs brackets, because in fe80::1:8765 nothing tells where the address ends
    // and a port begins. Ports run from 1 to 65535 and may have leading zeros: 08766 is read as
    // 8766. The case with a NUL needs its s suffix; without it the string would end at host, which
    // is a valid name.
    const Case cases[] = {
        {"localhost", LircServerAddress{"localhost", 8765}, "localhost"},
        {"localhost:8765", LircServerAddress{"localhost", 8765}, "localhost"},
        {"192.168.1.20:8765", LircServerAddress{"192.168.1.20", 8765}, "192.168.1.20"},
        {"192.168.1.20:1", LircServerAddress{"192.168.1.20", 1}, "192.168.1.20:1"},
        {"lirc-pi.local", LircServerAddress{"lirc-pi.local", 8765}, "lirc-pi.local"},
        {"lirc-pi.local.:65535", LircServerAddress{"lirc-pi.local.", 65535}, "lirc-pi.local.:65535"},
        {"Media_PC:08766", LircServerAddress{"Media_PC", 8766}, "Media_PC:8766"},
        {"2pi", LircServerAddress{"2pi", 8765}, "2pi"},
        {"[::1]:8765", LircServerAddress{"::1", 8765}, "[::1]"},
        {"[::1]:9000", LircServerAddress{"::1", 9000}, "[::1]:9000"},
        {"[::]", LircServerAddress{"::", 8765}, "[::]"},
        {"[2001:DB8:0:0:8:800:200C:417A]", LircServerAddress{"2001:DB8:0:0:8:800:200C:417A", 8765},
         "[2001:DB8:0:0:8:800:200C:417A]"},
        {"[1:2:3:4:5:6:7::]", LircServerAddress{"1:2:3:4:5:6:7::", 8765}, "[1:2:3:4:5:6:7::]"},
        {"[::ffff:192.168.1.20]:80", LircServerAddress{"::ffff:192.168.1.20", 80}, "[::ffff:192.168.1.20]:80"},
        {"[fe80::1%12]", LircServerAddress{"fe80::1%12", 8765}, "[fe80::1%12]"},
        {longName, LircServerAddress{longName, 8765}, longName},

        {"", std::nullopt, ""},
        {":8765", std::nullopt, ""},
        {"[]:8765", std::nullopt, ""},
        {"localhost:", std::nullopt, ""},
        {"localhost:0", std::nullopt, ""},
        {"localhost:65536", std::nullopt, ""},
        {"localhost:99999999999999999999", std::nullopt, ""},
        {"localhost:+80", std::nullopt, ""},
        {"localhost:87a", std::nullopt, ""},
        {"localhost:8765:1", std::nullopt, ""},
        {" localhost", std::nullopt, ""},
        {"localhost ", std::nullopt, ""},
        {"local host", std::nullopt, ""},
        {"localhost: 8765", std::nullopt, ""},
        {"local\thost", std::nullopt, ""},
        {"[::1", std::nullopt, ""},
        {"[::1]8765", std::nullopt, ""},
        {"[::1]:", std::nullopt, ""},
        {"::1", std::nullopt, ""},
        {"fe80::1:8765", std::nullopt, ""},
        {"[localhost]", std::nullopt, ""},
        {"[192.168.1.20]", std::nullopt, ""},
        {"[1:2:3:4:5:6:7:8:9]", std::nullopt, ""},
        {"[1:2:3:4:5:6:7]", std::nullopt, ""},
        {"[1::2::3]", std::nullopt, ""},
        {"[12345::]", std::nullopt, ""},
        {"[::g]", std::nullopt, ""},
        {"[1.2.3.4::]", std::nullopt, ""},
        {"[fe80::1%]", std::nullopt, ""},
        {"192.168.1.256", std::nullopt, ""},
        {"192.168.1", std::nullopt, ""},
        {"192.168.1.20.5", std::nullopt, ""},
        {"a..b", std::nullopt, ""},
        {".local", std::nullopt, ""},
        {longLabel + "a.local", std::nullopt, ""},
        {longName + "b", std::nullopt, ""},
        {"host]", std::nullopt, ""},
        {"h\xc3\xb6st", std::nullopt, ""},
        {"host\0"s, std::nullopt, ""},
        {"http://host", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LircServerAddress> address = ParseLircServerAddress(c.text);
        EXPECT_EQ(address, c.address);
        // A refused text leaves nothing to format, so its formatted column goes unused.
        if (!address) continue;
        EXPECT_EQ(FormatLircServerAddress(*address), c.formatted);
        EXPECT_EQ(ParseLircServerAddress(c.formatted), address);
    }
}

}  // namespace
