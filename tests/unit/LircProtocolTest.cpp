#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/LircProtocol.h"

using namespace telvo::remote;

namespace {

using namespace std::string_literals;

TEST(LircLineTest, WellFormedLines) {
    struct Case {
        std::string line;
        std::uint64_t code;
        std::uint32_t count;
        std::string_view button, remote;
    };
    const Case cases[] = {
        {"0000000000eab154 00 KEY_PLAY myremote", 0xeab154, 0, "KEY_PLAY", "myremote"},
        {"FFFFFFFFFFFFFFFF 1 a b", 0xFFFFFFFFFFFFFFFFull, 1, "a", "b"},
        {"0 ffffffff KEY_OK r", 0, 0xFFFFFFFFu, "KEY_OK", "r"},
        {"00ff 100 KEY_OK r", 0xff, 0x100, "KEY_OK", "r"},  // a count past ff
        {"1\t\t02  \tKEY_OK \t Remote-1.conf", 1, 2, "KEY_OK", "Remote-1.conf"},
        {"2 03 KEY_OK r\r", 2, 3, "KEY_OK", "r"},  // the CR of CR LF
        {"3 00 !~{}\"' #$%", 3, 0, "!~{}\"'", "#$%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<LircSignal> signal = ParseLircLine(c.line);
        ASSERT_TRUE(signal);
        EXPECT_EQ(signal->Code, c.code);
        EXPECT_EQ(signal->Count, c.count);
        EXPECT_EQ(signal->Button, c.button);
        EXPECT_EQ(signal->Remote, c.remote);
        EXPECT_EQ(signal->ReleaseSuffixLength, 0);
    }
}

TEST(LircLineTest, MalformedLinesGiveNoSignal) {
    const std::string lines[] = {
        "",
        "0 00 KEY_OK",                  // three fields
        "0 00 KEY_OK r extra",          // five
        "0 00 KEY_OK r ",               // a blank after the fourth field
        " 0 00 KEY_OK r",               // and before the first
        "0 00 KEY_OK r\r\r",            // one CR is the line end's, not two
        "0 00 KEY_OK\rr",               // a CR inside
        "00000000000000000 00 KEY_OK r", // 17 digits of code
        "0 000000000 KEY_OK r",         // 9 digits of count
        "0x1f 00 KEY_OK r",
        "g 00 KEY_OK r",
        "0 -1 KEY_OK r",
        "0 0g KEY_OK r",
        "0 00 KEY\x7fOK r",
        "0 00 KEY_OK r\x80",
        "0 00 KEY_\xe4 r",
        "0 00 KEY_OK\0 r"s,
        "0 00 KEY_OK r\0"s,
        "0\v00 KEY_OK r",               // only space and tab are blanks
        "BEGIN",
    };
    for (const std::string& line : lines) EXPECT_FALSE(ParseLircLine(line)) << line;
}

TEST(LircLineTest, ReleaseSuffixIsMarkedNotRemoved) {
    struct Case {
        std::string_view button;
        int suffix;
        std::string_view released;
    };
    const Case cases[] = {
        {"KEY_OK_UP", 3, "KEY_OK"},  {"KEY_OK_EVUP", 5, "KEY_OK"}, {"KEY_UP", 3, "KEY"},
        {"KEY_UP_UP", 3, "KEY_UP"},  {"_UP", 0, "_UP"},            {"_EVUP", 0, "_EVUP"},
        {"KEY_VOLUMEUP", 0, "KEY_VOLUMEUP"}, {"KEY_OK_up", 0, "KEY_OK_up"},
    };
    for (const Case& c : cases) {
        const std::string line = "0 00 " + std::string(c.button) + " r";
        const std::optional<LircSignal> signal = ParseLircLine(line);
        ASSERT_TRUE(signal) << c.button;
        EXPECT_EQ(signal->Button, c.button);
        EXPECT_EQ(signal->ReleaseSuffixLength, c.suffix) << c.button;
        EXPECT_EQ(signal->ReleasedButton(), c.released);
    }
}

// Every line that comes out of a reader fed the given reads, and the largest
// number of bytes it held between reads.
struct ReadOutcome {
    std::vector<std::string> Lines;
    std::size_t MostBuffered = 0;
};

ReadOutcome ReadAll(LircLineReader& reader, const std::vector<std::string>& reads) {
    ReadOutcome outcome;
    for (const std::string& read : reads) {
        std::string_view input = read;
        while (const std::optional<std::string_view> line = reader.NextLine(input)) outcome.Lines.emplace_back(*line);
        EXPECT_TRUE(input.empty());
        outcome.MostBuffered = std::max(outcome.MostBuffered, reader.BufferedBytes());
    }
    return outcome;
}

ReadOutcome ReadAll(const std::vector<std::string>& reads) {
    LircLineReader reader;
    return ReadAll(reader, reads);
}

using Lines = std::vector<std::string>;

TEST(LircLineReaderTest, LineEnds) {
    EXPECT_EQ(ReadAll({"a\nb\r\nc\r\r\n\n"}).Lines, (Lines{"a", "b", "c\r", ""}));
    // The CR and the LF in different reads, and a line without its LF yet.
    EXPECT_EQ(ReadAll({"a\r", "\nb", "c"}).Lines, (Lines{"a"}));
}

TEST(LircLineReaderTest, LinesLongerThan255BytesAreDroppedToTheirEnd) {
    const std::string longest(255, 'x');
    const std::string tooLong(256, 'y');
    struct Case {
        std::vector<std::string> reads;
        Lines lines;
    };
    const Case cases[] = {
        {{longest + "\n" + tooLong + "\nok\n"}, {longest, "ok"}},
        {{longest + "\r\n", tooLong + "\r\n", "ok\r\n"}, {longest, "ok"}},
        // Split so that the long lines pass through the buffer.
        {{"x", longest.substr(1) + "\r", "\nyy", tooLong.substr(2), "\nok\n"}, {longest, "ok"}},
        {{tooLong.substr(0, 100), tooLong.substr(100), "\r\nok\n"}, {"ok"}},
        // Far too long, over several reads: the rest is thrown away as it comes.
        {{std::string(1000, 'z'), std::string(5000, 'z'), "z\nok\n"}, {"ok"}},
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = ReadAll(c.reads);
        EXPECT_EQ(outcome.Lines, c.lines);
        EXPECT_LE(outcome.MostBuffered, LircMaxLineLength + 1);
    }
}

TEST(LircLineReaderTest, PacketsAreSkippedWhole) {
    std::string sixteen, sixteenTooLong;
    for (int i = 1; i <= 16; ++i) {
        sixteen += "line " + std::to_string(i) + "\n";
        sixteenTooLong += std::string(300, 'x') + "\n";
    }
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"a\nBEGIN\nSIGHUP\nEND\nb\n", {"a", "b"}},
        {"BEGIN\r\nSIGHUP\r\nEND\r\nb\r\n", {"b"}},
        {"BEGIN\nEND\nEND\n", {"END"}},
        {"BEGIN\nBEGIN\nEND\nb\n", {"b"}},  // a BEGIN inside a packet is one of its lines
        {"BEGIN\n" + std::string(300, 'x') + "\nEND\nb\n", {"b"}},
        // Without its END a packet takes 16 lines, then lines come out again.
        {"BEGIN\n" + sixteen + "after\n", {"after"}},
        {"BEGIN\n" + sixteen + "END\n", {"END"}},
        {"BEGIN\n" + sixteenTooLong + "after\n", {"after"}},
        {"BEGIN \nEND\n", {"BEGIN ", "END"}},  // only a line that is exactly BEGIN
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAll({c.bytes}).Lines, c.lines) << c.bytes;
}

TEST(LircLineReaderTest, ResetForgetsThePartialLineAndThePacket) {
    LircLineReader reader;
    EXPECT_EQ(ReadAll(reader, {"BEGIN\nSIGHUP\n", "par"}).Lines, Lines{});
    EXPECT_TRUE(reader.InPacket());
    reader.Reset();
    EXPECT_EQ(reader.BufferedBytes(), 0u);
    EXPECT_FALSE(reader.InPacket());
    EXPECT_EQ(ReadAll(reader, {"tial\nnew\n"}).Lines, (Lines{"tial", "new"}));
}

}  // namespace
