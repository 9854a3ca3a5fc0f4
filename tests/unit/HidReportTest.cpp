// The layout of real preparsed-data blocks (Wine's own, of the descriptors in
// support/HidTestDescriptors.h) and the decoding of reports by it.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "remote/HidReport.h"
#include "support/HidPreparsedBlocks.h"

using namespace telvo::remote;
namespace blocks = hidtest::blocks;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Text(const HidUsageList& on) {
    std::string text;
    for (const HidUsage& usage : on) {
        char part[16];
        std::snprintf(part, sizeof part, "%s%04X:%04X", text.empty() ? "" : " ", usage.Page, usage.Usage);
        text += part;
    }
    return text;
}

std::string Decode(const HidLayout& layout, const Bytes& report) {
    HidUsageList on;
    DecodeInputReport(layout, report, on);
    return Text(on);
}

HidLayout Layout(std::span<const std::uint8_t> block) {
    std::optional<HidLayout> layout = ParsePreparsedData(block);
    EXPECT_TRUE(layout);
    return layout.value_or(HidLayout{});
}

// Where the first input caps starts, and its fields.
constexpr std::size_t FirstCaps = 44;

void Put16(Bytes& block, std::size_t at, std::uint16_t value) {
    block[at] = static_cast<std::uint8_t>(value);
    block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(Bytes& block, std::size_t at, std::uint32_t value) {
    Put16(block, at, static_cast<std::uint16_t>(value));
    Put16(block, at + 2, static_cast<std::uint16_t>(value >> 16));
}

TEST(HidLayoutTest, ReadsWhatHidPGetCapsReadsFromWinesBlocks) {
    struct Case {
        const char* name;
        std::span<const std::uint8_t> block;
        blocks::Caps caps;
    };
    const Case cases[] = {
        {"MceVendor", blocks::MceVendor, blocks::MceVendorCaps},
        {"Consumer16BitArray", blocks::Consumer16BitArray, blocks::Consumer16BitArrayCaps},
        {"ConsumerButtonBitmap", blocks::ConsumerButtonBitmap, blocks::ConsumerButtonBitmapCaps},
        {"ConsumerUsageListArray", blocks::ConsumerUsageListArray, blocks::ConsumerUsageListArrayCaps},
        {"ConstantsAndValue", blocks::ConstantsAndValue, blocks::ConstantsAndValueCaps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HidLayout layout = Layout(c.block);
        EXPECT_EQ(layout.Collection, (HidUsage{c.caps.UsagePage, c.caps.Usage}));
        EXPECT_EQ(layout.InputReportLength, c.caps.InputReportLength);
        EXPECT_EQ(layout.ButtonCaps, c.caps.ButtonCaps);
        EXPECT_EQ(layout.ValueCaps, c.caps.ValueCaps);
    }
}

TEST(HidReportTest, DecodesReportsOfRealRemotesKinds) {
    const HidLayout mce = Layout(blocks::MceVendor);
    const HidLayout consumer16 = Layout(blocks::Consumer16BitArray);
    const HidLayout bitmap = Layout(blocks::ConsumerButtonBitmap);
    const HidLayout list = Layout(blocks::ConsumerUsageListArray);
    const HidLayout constants = Layout(blocks::ConstantsAndValue);
    struct Case {
        const char* what;
        const HidLayout& layout;
        Bytes report;
        std::string on;
    };
    const Case cases[] = {
        {"MCE red", mce, {0x02, 0x5B}, "FFBC:005B"},
        {"MCE value 0 is nothing (Usage Minimum 0)", mce, {0x02, 0x00}, ""},
        {"MCE top value", mce, {0x02, 0xFF}, "FFBC:00FF"},
        {"MCE another report ID", mce, {0x03, 0x5B}, ""},
        {"MCE no ID byte's report", mce, {0x5B}, ""},
        {"MCE bytes past the report's length", mce, {0x02, 0x0D, 0x5B, 0x5C}, "FFBC:000D"},
        {"16-bit array", consumer16, {0x01, 0x23, 0x02, 0x00, 0x00}, "000C:0223"},
        {"16-bit array, two on", consumer16, {0x01, 0x41, 0x00, 0xE9, 0x00}, "000C:0041 000C:00E9"},
        {"16-bit array, the second item only", consumer16, {0x01, 0x00, 0x00, 0x09, 0x02}, "000C:0209"},
        {"16-bit array, each usage once", consumer16, {0x01, 0x23, 0x02, 0x23, 0x02}, "000C:0223"},
        {"16-bit array, past Logical Maximum", consumer16, {0x01, 0x00, 0x04, 0xFF, 0xFF}, ""},
        {"16-bit array, second item cut off", consumer16, {0x01, 0x41, 0x00, 0xE9}, "000C:0041"},
        {"16-bit array, first item cut off", consumer16, {0x01, 0x41}, ""},
        {"bitmap OK", bitmap, {0x00, 0x01}, "000C:0041"},
        {"bitmap OK and Next", bitmap, {0x00, 0x81}, "000C:0041 000C:00B5"},
        {"bitmap all, in the report's order", bitmap, {0x00, 0xFF},
         "000C:0041 000C:0040 000C:0046 000C:00E9 000C:00EA 000C:00E2 000C:00CD 000C:00B5"},
        {"bitmap none", bitmap, {0x00, 0x00}, ""},
        {"bitmap empty report", bitmap, {}, ""},
        {"usage list, value 1 is its first usage", list, {0x03, 0x01, 0x00, 0x00}, "000C:0041"},
        {"usage list, value 2", list, {0x03, 0x02, 0x00, 0x00}, "000C:0040"},
        {"usage list, value 3", list, {0x03, 0x03, 0x00, 0x00}, "000C:0046"},
        {"usage list, value past it", list, {0x03, 0x04, 0x00, 0x00}, ""},
        {"padding is not read", list, {0x03, 0x00, 0xFF, 0x05}, "FFBC:0005"},
        {"both arrays", list, {0x03, 0x03, 0x00, 0x20}, "000C:0046 FFBC:0020"},
        {"Usage Minimum 1, value past Logical Maximum", list, {0x03, 0x00, 0x00, 0x21}, ""},
        {"a constant bit naming a usage", constants, {0x00, 0x01, 0x00}, ""},
        {"a variable value, on when not 0", constants, {0x00, 0x00, 0x07}, "000C:0042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.layout, c.report), c.on);
    }
}

// Fields made by hand for what the descriptors of the tests do not have.
TEST(HidReportTest, SignedArraysListsAndAFullList) {
    HidLayout layout;
    layout.InputReportLength = 6;
    HidField signedArray;
    signedArray.BitOffset = 8;
    signedArray.BitSize = 4;  // across nibbles: bits 8..11, then 12..15
    signedArray.Count = 2;
    signedArray.Array = true;
    signedArray.UsagePage = 0x000C;
    signedArray.Range = true;
    signedArray.UsageMin = 0x10;
    signedArray.UsageMax = 0x13;
    signedArray.LogicalMin = -1;
    signedArray.LogicalMax = 2;
    HidField repeating;  // a variable list whose last usage repeats
    repeating.BitOffset = 16;
    repeating.BitSize = 1;
    repeating.Count = 4;
    repeating.UsagePage = 0x000C;
    repeating.Usages = {0x0041, 0x0042};
    HidField wide;  // 32 one-bit items across three bytes' boundaries
    wide.BitOffset = 20;
    wide.BitSize = 1;
    wide.Count = 28;
    wide.UsagePage = 0xFFBC;
    wide.Range = true;
    wide.UsageMin = 0x01;
    wide.UsageMax = 0x10;  // items past it are its last usage
    layout.Fields = {signedArray, repeating, wide};

    EXPECT_EQ(Decode(layout, {0x00, 0x2F, 0x00, 0x00, 0x00, 0x00}), "000C:0010 000C:0013");  // -1 and 2
    EXPECT_EQ(Decode(layout, {0x00, 0x31, 0x00, 0x00, 0x00, 0x00}), "000C:0012");  // 1 and 3, past the maximum
    EXPECT_EQ(Decode(layout, {0x00, 0xE8, 0x00, 0x00, 0x00, 0x00}), "");  // -8 and -2: no usage (0 is one here)
    EXPECT_EQ(Decode(layout, {0x00, 0xEE, 0x0C, 0x00, 0x00, 0x00}), "000C:0042");
    EXPECT_EQ(Decode(layout, {0x00, 0xEE, 0x01, 0x00, 0x00, 0x00}), "000C:0041");
    EXPECT_EQ(Decode(layout, {0x00, 0xEE, 0x10, 0x00, 0x00, 0x80}), "FFBC:0001 FFBC:0010");
    // Everything on: the list keeps its first Capacity usages.
    HidUsageList on;
    DecodeInputReport(layout, Bytes{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, on);
    ASSERT_EQ(on.Count, HidUsageList::Capacity);
    EXPECT_EQ(Text(on).substr(0, 39), "000C:0011 000C:0041 000C:0042 FFBC:0001");
    EXPECT_EQ(on.Usages[HidUsageList::Capacity - 1], (HidUsage{0xFFBC, 0x000D}));
}

TEST(HidLayoutTest, AOneByteLogicalMaximumOf0xFFIsRead255) {
    Bytes block(std::begin(blocks::MceVendor), std::end(blocks::MceVendor));
    Put32(block, FirstCaps + 80, 0xFFFFFFFFu);  // what Wine keeps of 25 FF
    EXPECT_EQ(Decode(Layout(block), {0x02, 0x5B}), "FFBC:005B");
}

TEST(HidLayoutTest, RefusesDamagedBlocks) {
    const Bytes good(std::begin(blocks::ConsumerUsageListArray), std::end(blocks::ConsumerUsageListArray));
    ASSERT_TRUE(ParsePreparsedData(good));
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
    };
    const Case cases[] = {
        {"magic", [](Bytes& b) { b[7] = 'X'; }},
        {"count not end - start", [](Bytes& b) { Put16(b, 18, 4); }},
        {"end before start", [](Bytes& b) { Put16(b, 16, 6); }},
        {"caps past the caps' bytes", [](Bytes& b) { Put16(b, 40, 5 * 104 - 1); }},
        {"caps' bytes past the block", [](Bytes& b) { Put16(b, 40, static_cast<std::uint16_t>(b.size())); }},
        {"a field past the report's length", [](Bytes& b) { Put16(b, 22, 3); }},
        {"a field's start past it", [](Bytes& b) { Put16(b, FirstCaps + 4 * 104 + 8, 0xFFFF); }},
        {"a field's items past it", [](Bytes& b) { Put16(b, FirstCaps + 4 * 104 + 6, 2); }},
        {"a range upside down", [](Bytes& b) { Put16(b, FirstCaps + 4 * 104 + 60, 0x21); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = good;
        c.damage(block);
        EXPECT_FALSE(ParsePreparsedData(block));
    }
    // Every cut inside the caps; the link collections after them are not read.
    const std::size_t capsEnd = FirstCaps + 5 * 104;
    for (std::size_t length = 0; length < capsEnd; ++length)
        EXPECT_FALSE(ParsePreparsedData(std::span(good).first(length))) << length;
    EXPECT_TRUE(ParsePreparsedData(std::span(good).first(capsEnd)));
}

TEST(HidLayoutTest, LeavesOutFieldsItCannotRead) {
    Bytes block(std::begin(blocks::ConsumerUsageListArray), std::end(blocks::ConsumerUsageListArray));
    const Bytes report{0x03, 0x01, 0x00, 0x05};
    ASSERT_EQ(Decode(Layout(block), report), "000C:0041 FFBC:0005");
    Put16(block, FirstCaps + 4 * 104 + 4, 0);  // the vendor array: items of no bits
    EXPECT_EQ(Decode(Layout(block), report), "000C:0041");
    Put16(block, FirstCaps + 1 * 104, 0x0001);  // the usage list: a usage of another page
    EXPECT_EQ(Decode(Layout(block), report), "");
}

}  // namespace
