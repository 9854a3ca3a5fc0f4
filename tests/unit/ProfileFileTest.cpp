#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ProfileFile.h"
#include "text/DecimalInteger.h"

using namespace telvo::config;
using namespace telvo::text;

namespace {

using std::nullopt;
using Value = std::optional<std::string>;

// A literal with the NUL bytes inside it.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// The decimal core, as the spin edit reads its text too.
TEST(ParseDecimalInteger, WholeTextMustFormTheNumber) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"5", 5},       {"-12", -12},     {"+7", 7},        {"  3", 3},       {"", nullopt},
        {"-", nullopt}, {"3 ", nullopt},  {"1x", nullopt},  {"$A", nullopt},  {"0x10", nullopt},
        {"2147483647", 2147483647},       {"-2147483648", INT32_MIN},         {"2147483648", nullopt},
        {"99999999999999999999", nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimalInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseProfileInteger, WholeTextMustFormTheNumber) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {"007", 7},
        {"   12", 12},            // leading spaces are skipped
        {"12 ", nullopt},         // trailing ones are not
        {"\t12", nullopt},        // only spaces are skipped
        {"1 2", nullopt},
        {"2147483647", 2147483647},
        {"2147483648", nullopt},
        {"-2147483648", INT32_MIN},
        {"-2147483649", nullopt},
        {"99999999999999999999", nullopt},
        {"$A", 10},
        {"$a", 10},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},        // all 32 bits
        {"$80000000", INT32_MIN},
        {"$000000010", 16},       // leading zeros do not count against the size
        {"$100000000", nullopt},
        {"  $10", 16},
        {"$", nullopt},
        {"$G", nullopt},
        {"-$10", nullopt},        // a sign followed by "$"
        {"+$10", nullopt},
        {"0x10", nullopt},        // "0x" is not taken here
        {"", nullopt},
        {"   ", nullopt},
        {"+", nullopt},
        {"-", nullopt},
        {"1e3", nullopt},
        {"1.0", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseProfileInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ProfileFile, IntegerAndYesNoReads) {
    struct Case {
        const char* value;  // line "K=<value>" in [S]; nullptr: no such line
        std::int32_t integer;  // with default 77
        bool yesDefaultNo;     // yes/no read with default no
    };
    const Case cases[] = {
        {"10", 10, true},
        {"0x0A", 10, true},   // "0x" before more text is taken as "$"
        {"0X0a", 10, true},
        {"0x", 77, false},    // nothing after it: no integer
        {"$0A", 10, true},
        {"-1", -1, true},
        {"2", 2, true},
        {"0", 0, false},
        {"yes", 77, false},
        {"", 77, false},
        {nullptr, 77, false},
        {" 5", 5, true},      // as the platform gives it: blanks and quotes dropped
        {"5 ", 5, true},
        {"\"5\"", 5, true},
        {"'0x10'", 16, true},
        {"5 5", 77, false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("[S]\r\n") + (c.value ? std::string("K=") + c.value + "\r\n" : "");
        const ProfileFile file(text);
        EXPECT_EQ(file.ReadInteger("S", "K", 77), c.integer) << text;
        EXPECT_EQ(file.ReadYesNo("S", "K", false), c.yesDefaultNo) << text;
    }
    const ProfileFile empty;
    EXPECT_TRUE(empty.ReadYesNo("S", "K", true));
    EXPECT_FALSE(empty.ReadYesNo("S", "K", false));
}

TEST(ProfileFile, FindsValuesByTheRulesOfTheProfileFile) {
    struct Case {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        Value value;
    };
    const Case cases[] = {
        {"plain", "[Common]\r\nProgrammes=1\r\nPrograms=2\r\n", "Common", "Programs", "2"},
        {"section case", "[COMMON]\r\nprograms=2\r\n", "common", "PROGRAMS", "2"},
        {"blanks around names", " [ Common ] \r\n  Programs  =2\r\n", "Common", "Programs", "2"},
        {"blanks in the asked names", "[Common]\r\nPrograms=2\r\n", " Common ", " Programs\t", "2"},
        {"first = ends the key", "[P]\r\na=b=c\r\n", "P", "a", "b=c"},
        {"no key holds =", "[P]\r\na=b=c\r\n", "P", "a=b", nullopt},
        {"the beginning of a name is not the name", "[P]\r\nab=1\r\na b=2\r\na=3\r\n", "P", "a", "3"},
        {"nor of a section name", "[PQ]\r\nk=1\r\n[P Q]\r\nk=2\r\n[P]\r\nk=3\r\n", "P", "k", "3"},
        {"blanks and quotes around the value", "[P]\r\nk=  \"x\" \t\r\n", "P", "k", "x"},
        {"single space", "[P]\r\nk= \r\n", "P", "k", ""},
        {"empty value", "[P]\r\nk=\r\n", "P", "k", ""},
        {"no =: no value", "[P]\r\nk\r\n", "P", "k", nullopt},
        {"no = hides a later key", "[P]\r\nk\r\nk=1\r\n", "P", "k", nullopt},
        {"first key wins", "[P]\r\nK=1\r\nk=2\r\n", "P", "k", "1"},
        {"repeated section adds nothing", "[P]\r\na=1\r\n[Q]\r\n[p]\r\nb=2\r\n", "P", "b", nullopt},
        {"repeated section", "[P]\r\na=1\r\n[p]\r\na=2\r\n", "P", "a", "1"},
        {"a repeated section's keys stay out of the next",
         "[P]\r\n[Q]\r\n[p]\r\nb=2\r\n[R]\r\nc=3\r\n", "R", "b", nullopt},
        {"the section after a repeated one", "[P]\r\n[p]\r\nb=2\r\n[R]\r\nc=3\r\n", "R", "c", "3"},
        {"key before any section", "k=1\r\n[P]\r\n", "P", "k", nullopt},
        {"nameless first section", "k=1\r\n[P]\r\n", "", "k", "1"},
        {"[] repeats the nameless section", "[]\r\nk=1\r\n", "", "k", nullopt},
        {"missing section", "[P]\r\nk=1\r\n", "Q", "k", nullopt},
        {"text after the ]", "[P] comment\r\nk=1\r\n", "P", "k", "1"},
        {"last ] ends the name", "[P]x]\r\nk=1\r\n", "P]x", "k", "1"},
        {"no ]: a key line", "[P]\r\n[Q=1\r\n", "P", "[Q", "1"},
        {"comment lines are keys", "[P]\r\n;k=1\r\n", "P", ";k", "1"},
        {"no inline comments", "[P]\r\nk=1 ; one\r\n", "P", "k", "1 ; one"},
        {"LF only", "[P]\nk=1\n", "P", "k", "1"},
        {"CR only", "[P]\rk=1\rj=2", "P", "j", "2"},
        {"no final line break", "[P]\r\nk=1", "P", "k", "1"},
        {"blank lines", "\r\n\r\n[P]\r\n\r\n  \r\nk=1\r\n\r\n", "P", "k", "1"},
        {"8-bit text", "[P]\r\nk=\xE4\xF6\xFC\x80\xFF\r\n", "P", "k", "\xE4\xF6\xFC\x80\xFF"},
        {"NUL byte", Bytes("[P]\r\nk=a\0b\r\n"), "P", "k", Bytes("a\0b")},
        {"UTF-8 mark", "\xEF\xBB\xBF[P]\r\nk=\xC3\xA4\xE2\x82\xAC\r\n", "P", "k", "\xE4?"},
        {"UTF-8 without mark", "[P]\r\nk=\xC3\xA4\xE2\x82\xAC\r\n", "P", "k", "\xE4?"},
        {"UTF-16 mark", Bytes("\xFF\xFE[\0P\0]\0\r\0\n\0k\0=\0\xE4\0\xAC\x20"), "P", "k", "\xE4?"},
        {"UTF-16 big-endian mark", Bytes("\xFE\xFF\0[\0P\0]\0\n\0k\0=\0x"), "P", "k", "x"},
        {"empty file", "", "P", "k", nullopt},
        {"not a profile file", "\x01\x02\xff[", "P", "k", nullopt},
    };
    for (const Case& c : cases) {
        const ProfileFile file(c.file);
        EXPECT_EQ(file.FindValue(c.section, c.key).has_value(), c.value.has_value()) << c.name;
        EXPECT_EQ(file.ReadText(c.section, c.key, "<default>"), c.value.value_or("<default>")) << c.name;
    }
}

// What a value means, as GetPrivateProfileStringA under Wine gave it for each
// of these lines: blanks at the ends go, then one pair of enclosing matching
// quotes, when the value has two characters at least.
TEST(ProfileFile, ValuesMeanWhatThePlatformMakesOfThem) {
    struct Case {
        const char* written;
        const char* meant;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\p.exe\"", "C:\\Program Files\\p.exe"},
        {"'Notepad'", "Notepad"},
        {"  \"x\"  ", "x"},          // blanks outside the quotes
        {"\" x \"", " x "},          // blanks inside them stay
        {"\"a \"", "a "},
        {"\"\"", ""},
        {"''", ""},
        {"\"", "\""},              // a lone quote is the value
        {"'", "'"},
        {"'x\"", "'x\""},          // quotes that do not match
        {"\"x'", "\"x'"},
        {"\"\"\"", "\""},          // one pair only
        {"\"\"\"\"", "\"\""},
        {"\"a\"b\"", "a\"b"},
        {"\"a\" b", "\"a\" b"},      // the quote must end the value
        {"   ", ""},
        {"\t\v\f x \x1a", "x"},  // every blank of the profile-file rules
        {"\xA0x\xA0", "\xA0x\xA0"},  // not a blank
        {"\"a\"\x1a", "a"},
    };
    for (const Case& c : cases) {
        const ProfileFile file(std::string("[P]\r\nk=") + c.written + "\r\n");
        EXPECT_EQ(file.ReadText("P", "k", "<default>"), c.meant) << c.written;
    }
}

TEST(ProfileFile, LongValuesAreKeptWhole) {
    const std::string value(5000, 'v');
    const ProfileFile file("[P]\r\nk=" + value + "\r\nq= \"" + value + "\" \r\n");
    EXPECT_EQ(file.ReadText("P", "k", ""), value);
    EXPECT_EQ(file.ReadText("P", "q", ""), value);
    EXPECT_EQ(file.ReadNumberText("P", "k"), value.substr(0, 1023));  // as the platform delivers it
}

TEST(ProfileFile, ValuesAreQuotedExactlyWhenReadingWouldChangeThem) {
    struct Case {
        const char* value;
        bool quoted;
    };
    const Case cases[] = {
        {"", false},         {"plain", false},       {"a b", false},        {"\"", false},
        {"'", false},        {"'x\"", false},         {"\"a\" b", false},     {"a\"", false},
        {" lead", true},     {"trail ", true},       {"\t", true},          {"x\x1a", true},
        {"\"q\"", true},     {"'q'", true},          {"\"\"", true},        {"''", true},
        {"\" \"", true},     {"\"a\"b\"", true},     {"\"x ", true},         {"\xA0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueNeedsQuotes(c.value), c.quoted) << '"' << c.value << '"';
        const std::string written = c.quoted ? std::string("\"") + c.value + "\"" : c.value;
        EXPECT_EQ(ProfileFile("[P]\r\nk=" + written + "\r\n").ReadText("P", "k", "<default>"), c.value) << written;
    }
}

// Only well-formed UTF-8 that holds more than ASCII counts as UTF-8 without a
// mark: a file in a Windows code page must reach the program as it is.
TEST(ProfileFile, Utf8WithoutAMarkIsTakenOnlyWhenItIsUtf8) {
    struct Case {
        const char* name;
        std::string value;
        std::string read;
    };
    const Case cases[] = {
        {"UTF-8", "\xC3\x84nderung \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC4nderung ? ?"},
        {"cp1252 letters", "\xC4nderung \x80", "\xC4nderung \x80"},
        {"cp1252 pair that looks like a lead byte", "\xC3\x28", "\xC3\x28"},
        {"overlong form", "\xC0\xAE", "\xC0\xAE"},
        {"overlong three bytes", "\xE0\x80\xAE", "\xE0\x80\xAE"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"cut at the end", "ok \xE2\x82", "ok \xE2\x82"},
        {"UTF-8 beside a stray byte", "\xC3\xA4 \xE4", "\xC3\xA4 \xE4"},
        {"ASCII only", "plain", "plain"},
    };
    for (const Case& c : cases) {
        const ProfileFile file("[P]\r\nk=" + c.value + "\r\n");
        EXPECT_EQ(file.ReadText("P", "k", ""), c.read) << c.name;
    }
}

TEST(ProfileFile, UnicodeReachesTheProgramThroughTheGivenConversion) {
    std::vector<std::u16string> converted;
    const AnsiFromUtf16 toAnsi = [&](std::u16string_view text) {
        converted.emplace_back(text);
        return std::string("[P]\r\nk=converted\r\n");
    };
    const std::string files[] = {
        "\xEF\xBB\xBF[P]\r\nk=\xE2\x82\xAC",
        "[P]\r\nk=\xE2\x82\xAC",
        Bytes("\xFF\xFE[\0P\0]\0\r\0\n\0k\0=\0\xAC\x20"),
        Bytes("\xFE\xFF\0[\0P\0]\0\r\0\n\0k\0=\x20\xAC"),
    };
    for (const std::string& bytes : files) EXPECT_EQ(ProfileFile(bytes, toAnsi).ReadText("P", "k", ""), "converted");
    ASSERT_EQ(converted.size(), 4u);
    for (const std::u16string& text : converted) EXPECT_EQ(text, u"[P]\r\nk=\u20AC");
    EXPECT_EQ(Latin1FromUtf16(u"\u00E4\u20AC\U0001F600\xDC00"), "\xE4???");  // a pair is one character
}

// Thousands of sections, a tenth of them repeated under another letter case
// with values that must not count, and keys on both sides of every 64-byte
// boundary of the text.
TEST(ProfileFile, EverySectionOfALargeFileIsFound) {
    constexpr int Count = 5000;
    std::string text = "k=nameless\n";
    for (int i = 0; i < Count; ++i) {
        text += "[ Section" + std::to_string(i) + " ]\r\nk=" + std::to_string(i) + "\r\n";
        if (i % 10 == 9) text += "[SECTION" + std::to_string(i / 2) + "]\nk=repeated\nnew=repeated\n";
    }
    const ProfileFile file(text);
    EXPECT_EQ(file.ReadText("", "k", ""), "nameless");
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(file.ReadText("section" + std::to_string(i), "K", ""), std::to_string(i));
        EXPECT_EQ(file.FindValue("Section" + std::to_string(i), "new"), nullopt);
    }
    EXPECT_EQ(file.FindValue("Section" + std::to_string(Count), "k"), nullopt);
}

// A key after millions of lines of its section, and one that is not there.
TEST(ProfileFile, KeysAreFoundPastMillionsOfLines) {
    std::string text = "[P]\n";
    text.reserve(std::size_t{40} << 20);
    for (int i = 0; i < 10'000'000; ++i) text += i % 2 ? "a\n" : "b=\n\n";
    text += "k=last\n[Q]\nk=next";
    const ProfileFile file(std::move(text));
    EXPECT_EQ(file.ReadText("P", "k", ""), "last");
    EXPECT_EQ(file.FindValue("P", "c"), nullopt);
    EXPECT_EQ(file.ReadText("Q", "k", ""), "next");
}

// A large Unicode file reaches the conversion in pieces, never parting the
// two halves of a character beyond U+FFFF, which would become two "?".
TEST(ProfileFile, UnicodeIsConvertedInPiecesThatKeepCharactersWhole) {
    const std::string head = "[P]\r\nk=";
    // UTF-16: the high surrogate is the last unit of the first piece.
    std::string utf16 = "\xFF\xFE";
    const std::string fill = std::string(65536 - head.size() - 1, 'a');
    for (const char c : head + fill) utf16 += std::string{c, '\0'};
    utf16 += Bytes("\x3D\xD8\x00\xDE" "b\0");  // U+1F600, then "b"
    // UTF-8: the four-byte character where the first piece ends.
    const std::string utf8 = "\xEF\xBB\xBF" + head + fill + "\xF0\x9F\x98\x80" "b";
    for (const std::string& bytes : {utf16, utf8}) {
        int pieces = 0;
        const ProfileFile file(bytes, [&pieces](std::u16string_view text) {
            ++pieces;
            return Latin1FromUtf16(text);
        });
        EXPECT_GT(pieces, 1);
        EXPECT_EQ(file.ReadText("P", "k", ""), fill + "?b");
    }
}

// The check that a file's UTF-8 is what the program's text converts to, made
// a piece at a time, agrees with converting the text whole. The conversion
// here gives the two halves of U+1F600 for "H" and "L", so a pair parted by
// the end of a piece must still count as one character.
TEST(ProfileFile, Utf8IsComparedInPiecesAsTheWholeTextConverts) {
    std::vector<std::string> pieces;
    const auto toUnicode = [&pieces](std::string_view text) {
        pieces.emplace_back(text);
        std::u16string units;
        for (const char c : text)
            units.push_back(c == 'H' ? u'\xD83D' : c == 'L' ? u'\xDE00' : static_cast<unsigned char>(c));
        return units;
    };
    std::string pairs;
    for (int k = 0; k < 70000; ++k) pairs += "HL";
    const std::string noAscii(150000, '\xE9');
    const std::vector<std::string> texts = {
        "", "a\xC3\xA9", "H", "Ha", "L", "\xE9H",
        pairs, "a" + pairs, "ab" + pairs, "abc" + pairs,  // the pieces end in every place of a pair
        noAscii, noAscii + "HL" + noAscii + "H", "a" + noAscii + "\r\n" + pairs + noAscii,
    };
    std::size_t cut = 0;  // texts that went in several pieces
    for (const std::string& text : texts) {
        const std::string trace = text.substr(0, 8) + "... of " + std::to_string(text.size()) + " bytes";
        const std::string utf8 = Utf8FromUtf16(toUnicode(text));
        pieces.clear();
        EXPECT_TRUE(IsUtf8Of(utf8, text, toUnicode)) << trace;
        // Every piece but the last ends after an ASCII byte.
        for (std::size_t k = 0; k + 1 < pieces.size(); ++k)
            EXPECT_LT(static_cast<unsigned char>(pieces[k].back()), 0x80) << trace << ", piece " << k;
        if (pieces.size() > 1) ++cut;

        EXPECT_FALSE(IsUtf8Of(utf8 + "a", text, toUnicode)) << trace;
        if (utf8.empty()) continue;
        EXPECT_FALSE(IsUtf8Of(utf8.substr(0, utf8.size() - 1), text, toUnicode)) << trace;
        for (const std::size_t at : {std::size_t{0}, utf8.size() / 2, utf8.size() - 1}) {
            std::string changed = utf8;
            changed[at] = static_cast<char>(changed[at] ^ 1);
            EXPECT_FALSE(IsUtf8Of(changed, text, toUnicode)) << trace << ", byte " << at << " changed";
        }
    }
    EXPECT_EQ(cut, 6u);
}

TEST(ProfileFile, ACopyReadsLikeTheOriginal) {
    ProfileFile copy;
    {
        const ProfileFile original("[P]\r\nk=1\r\n");
        copy = original;
    }
    EXPECT_EQ(copy.ReadText("P", "k", ""), "1");
}

}  // namespace
