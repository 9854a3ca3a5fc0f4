// The layout this program reads from Wine's own preparsed-data blocks (made
// by Wine's report-descriptor parser, hidparse.sys, from the descriptors of
// the tests): it agrees with Wine's HidP_GetCaps, it decodes reports as the
// descriptors mean them, and as Wine's HidP_GetUsages reads them where that
// reads right (8-bit arrays from Usage Minimum 1, bitmaps). The 16-bit array
// and the array from Usage Minimum 0 are the ones it misreads.
#include <windows.h>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "remote/HidReport.h"
#include "support/HidPreparsedBlocks.h"
#include "support/HidTestDescriptors.h"
#include "support/WineHidParse.h"

using namespace telvo::remote;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint8_t> WineBlock(std::span<const std::uint8_t> descriptor) {
    std::string error;
    const std::vector<hidtest::ParsedCollection> collections = hidtest::ParseWithWine(descriptor, error);
    EXPECT_EQ(collections.size(), 1u) << error;
    return collections.empty() ? std::vector<std::uint8_t>{} : collections[0].Block;
}

std::string Text(std::vector<HidUsage> usages) {
    std::sort(usages.begin(), usages.end(),
              [](HidUsage a, HidUsage b) { return a.Page != b.Page ? a.Page < b.Page : a.Usage < b.Usage; });
    std::string text;
    for (const HidUsage& usage : usages) {
        char part[16];
        std::snprintf(part, sizeof part, "%s%04X:%04X", text.empty() ? "" : " ", usage.Page, usage.Usage);
        text += part;
    }
    return text;
}

std::string Ours(const HidLayout& layout, const Bytes& report) {
    HidUsageList on;
    DecodeInputReport(layout, report, on);
    return Text({on.begin(), on.end()});
}

// What Wine's HidP_GetUsages finds on, page by page of the layout's fields.
std::string Wines(const HidLayout& layout, std::vector<std::uint8_t>& block, Bytes report) {
    std::vector<HidUsage> usages;
    std::vector<std::uint16_t> pages;
    for (const HidField& field : layout.Fields)
        if (std::find(pages.begin(), pages.end(), field.UsagePage) == pages.end()) pages.push_back(field.UsagePage);
    for (const std::uint16_t page : pages) {
        USAGE list[32] = {};
        ULONG length = 32;
        const NTSTATUS status =
            HidP_GetUsages(HidP_Input, page, 0, list, &length, reinterpret_cast<PHIDP_PREPARSED_DATA>(block.data()),
                           reinterpret_cast<PCHAR>(report.data()), static_cast<ULONG>(report.size()));
        if (status != HIDP_STATUS_SUCCESS) continue;  // another report ID
        for (ULONG i = 0; i < length; ++i) usages.push_back({page, list[i]});
    }
    return Text(usages);
}

struct Descriptor {
    const char* Name;
    std::span<const std::uint8_t> Bytes;
    std::span<const std::uint8_t> Committed;  // the native tests' copy
};

const Descriptor Descriptors[] = {
    {"MceVendor", hidtest::MceVendor, hidtest::blocks::MceVendor},
    {"MceVendorFromOne", hidtest::MceVendorFromOne, hidtest::blocks::MceVendorFromOne},
    {"Consumer16BitArray", hidtest::Consumer16BitArray, hidtest::blocks::Consumer16BitArray},
    {"ConsumerButtonBitmap", hidtest::ConsumerButtonBitmap, hidtest::blocks::ConsumerButtonBitmap},
    {"ConsumerUsageListArray", hidtest::ConsumerUsageListArray, hidtest::blocks::ConsumerUsageListArray},
    {"ConstantsAndValue", hidtest::ConstantsAndValue, hidtest::blocks::ConstantsAndValue},
};

TEST(HidReportWine, LayoutAgreesWithHidPGetCaps) {
    for (const Descriptor& d : Descriptors) {
        SCOPED_TRACE(d.Name);
        std::vector<std::uint8_t> block = WineBlock(d.Bytes);
        ASSERT_FALSE(block.empty());
        // The native tests decode the same bytes.
        EXPECT_TRUE(std::equal(block.begin(), block.end(), d.Committed.begin(), d.Committed.end()))
            << "support/HidPreparsedBlocks.h is not what this Wine makes: run hid_preparsed_dump";
        const std::optional<HidLayout> layout = ParsePreparsedData(block);
        ASSERT_TRUE(layout);
        HIDP_CAPS caps{};
        ASSERT_EQ(HidP_GetCaps(reinterpret_cast<PHIDP_PREPARSED_DATA>(block.data()), &caps), HIDP_STATUS_SUCCESS);
        EXPECT_EQ(layout->Collection, (HidUsage{caps.UsagePage, caps.Usage}));
        EXPECT_EQ(layout->InputReportLength, caps.InputReportByteLength);
        EXPECT_EQ(layout->ButtonCaps, caps.NumberInputButtonCaps);
        EXPECT_EQ(layout->ValueCaps, caps.NumberInputValueCaps);
    }
}

TEST(HidReportWine, DecodesReportsAsMeantAndAsHidPGetUsagesWhereItReadsRight) {
    struct Case {
        std::span<const std::uint8_t> descriptor;
        Bytes report;
        std::string on;
        bool wineReadsRight;
    };
    const Case cases[] = {
        {hidtest::MceVendorFromOne, {0x02, 0x5B}, "FFBC:005B", true},
        {hidtest::MceVendorFromOne, {0x02, 0xFF}, "FFBC:00FF", true},
        {hidtest::MceVendorFromOne, {0x02, 0x00}, "", true},
        {hidtest::MceVendorFromOne, {0x02, 0x01}, "FFBC:0001", true},
        {hidtest::ConsumerButtonBitmap, {0x00, 0x81}, "000C:0041 000C:00B5", true},
        {hidtest::ConsumerButtonBitmap, {0x00, 0x7E}, "000C:0040 000C:0046 000C:00CD 000C:00E2 000C:00E9 000C:00EA", true},
        {hidtest::ConsumerUsageListArray, {0x03, 0x00, 0x00, 0x05}, "FFBC:0005", true},
        {hidtest::ConsumerUsageListArray, {0x03, 0x00, 0xFF, 0x20}, "FFBC:0020", true},
        {hidtest::ConsumerUsageListArray, {0x03, 0x02, 0x00, 0x00}, "000C:0040", true},
        {hidtest::ConsumerUsageListArray, {0x03, 0x03, 0x00, 0x01}, "000C:0046 FFBC:0001", true},
        // Usage Minimum 0: Wine reads value v as usage v - 1.
        {hidtest::MceVendor, {0x02, 0x5B}, "FFBC:005B", false},
        {hidtest::MceVendor, {0x02, 0xE9}, "FFBC:00E9", false},
        // 16 bits: Wine reads each byte as an item.
        {hidtest::Consumer16BitArray, {0x01, 0x23, 0x02, 0x00, 0x00}, "000C:0223", false},
        {hidtest::Consumer16BitArray, {0x01, 0x41, 0x00, 0x09, 0x02}, "000C:0041 000C:0209", false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> block = WineBlock(c.descriptor);
        const std::optional<HidLayout> layout = ParsePreparsedData(block);
        ASSERT_TRUE(layout);
        const std::string wine = Wines(*layout, block, c.report);
        SCOPED_TRACE(c.on + ", HidP_GetUsages: " + wine);
        EXPECT_EQ(Ours(*layout, c.report), c.on);
        if (c.wineReadsRight) EXPECT_EQ(wine, c.on);
    }
}

}  // namespace
