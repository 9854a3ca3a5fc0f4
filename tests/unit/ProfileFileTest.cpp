#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/ProfileFile.h"

namespace {

using std::nullopt;
using Value = std::optional<std::string>;

// A literal with the NUL bytes inside it.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

TEST(ParseInteger, WholeTextMustFormTheNumber) {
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
    for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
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
        {"value kept exactly", "[P]\r\nk=  \"x\" \t\r\n", "P", "k", "  \"x\" \t"},
        {"single space", "[P]\r\nk= \r\n", "P", "k", " "},
        {"empty value", "[P]\r\nk=\r\n", "P", "k", ""},
        {"no =: no value", "[P]\r\nk\r\n", "P", "k", nullopt},
        {"no = hides a later key", "[P]\r\nk\r\nk=1\r\n", "P", "k", nullopt},
        {"first key wins", "[P]\r\nK=1\r\nk=2\r\n", "P", "k", "1"},
        {"repeated section adds nothing", "[P]\r\na=1\r\n[Q]\r\n[p]\r\nb=2\r\n", "P", "b", nullopt},
        {"repeated section", "[P]\r\na=1\r\n[p]\r\na=2\r\n", "P", "a", "1"},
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
        {"UTF-16 mark", Bytes("\xFF\xFE[\0P\0]\0\r\0\n\0k\0=\0\xE4\0\xAC\x20"), "P", "k", "\xE4?"},
        {"UTF-16 big-endian mark", Bytes("\xFE\xFF\0[\0P\0]\0\n\0k\0=\0x"), "P", "k", "x"},
        {"empty file", "", "P", "k", nullopt},
        {"not a profile file", "\x01\x02\xff[", "P", "k", nullopt},
    };
    for (const Case& c : cases) {
        const ProfileFile file(c.file);
        const auto found = file.FindValue(c.section, c.key);
        EXPECT_EQ(found ? Value(std::string(*found)) : nullopt, c.value) << c.name;
        EXPECT_EQ(file.ReadText(c.section, c.key, "<default>"), c.value.value_or("<default>")) << c.name;
    }
}

TEST(ProfileFile, LongValuesAreKeptWhole) {
    const std::string value(5000, 'v');
    const ProfileFile file("[P]\r\nk=" + value + "\r\n");
    EXPECT_EQ(file.ReadText("P", "k", ""), value);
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
