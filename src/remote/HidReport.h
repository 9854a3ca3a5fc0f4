// How a HID collection lays out its input reports, read from the device's
// preparsed data (the "HidP KDR" block that Windows and Wine both hand out),
// and the decoding of one report's bytes into the usages it has on. Arrays
// are read from the bytes by the fields' own positions, sizes and logical
// ranges, whatever the system's HidP_GetUsages would make of them. Nothing
// here trusts the bytes it is given: a damaged block gives no layout, and a
// report is never read outside its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "remote/HidUsage.h"

namespace telvo::remote {

// One input field: Count items of BitSize bits each, from BitOffset (bits
// from the start of the report, its report ID byte included).
//   Array: each item holds a logical value; LogicalMin..LogicalMax is an index
//   into the field's usages (UsageMin.. for a range, else Usages in order), any
//   other value is no usage (the usual 0 for "nothing pressed").
//   Not an array (a bitmap or variable): item i is usage UsageMin + i (a
//   range) or Usages[i] (a list, the last one repeating), on when non-zero.
struct HidField {
    std::uint8_t ReportId = 0;  // 0: the collection has no report IDs
    std::uint32_t BitOffset = 0;
    std::uint16_t BitSize = 0;
    std::uint16_t Count = 0;
    bool Array = false;
    std::uint16_t UsagePage = 0;
    bool Range = false;
    std::uint16_t UsageMin = 0;
    std::uint16_t UsageMax = 0;
    std::vector<std::uint16_t> Usages;  // when not Range
    std::int32_t LogicalMin = 0;
    std::int32_t LogicalMax = 0;
};

struct HidLayout {
    HidUsage Collection;                  // the top-level collection's page and usage
    std::uint16_t InputReportLength = 0;  // bytes, its report ID byte included
    std::uint16_t ButtonCaps = 0;         // the caps HidP_GetCaps counts (usage 0 left out)
    std::uint16_t ValueCaps = 0;
    std::vector<HidField> Fields;         // input fields only
};

// The layout in a preparsed-data block, or none when the block is not one
// this program can read (wrong magic, counts or positions outside the block
// or the report).
std::optional<HidLayout> ParsePreparsedData(std::span<const std::uint8_t> block);

// The usages on in one input report, in field order, each once. Its first
// byte is the report ID, 0 when the collection has none (as Windows hands
// reports over and as the fields' positions count). Bytes past
// InputReportLength are not read; fields past the end of a short report are
// off; a report whose ID no field has gives none.
void DecodeInputReport(const HidLayout& layout, std::span<const std::uint8_t> report, HidUsageList& on);

}  // namespace telvo::remote
