// Any bytes as a preparsed-data block and as reports by its layout: no crash,
// no sanitizer report, no read outside either (each is copied into a buffer
// of its own size), a layout whose fields all lie inside its input report,
// and decodings that never name a usage of a page no field has, never exceed
// the list's capacity, and do not change when the report goes on past the
// layout's length.
//
// Input: the block's length (2 bytes, little-endian), the block, then
// reports, each its length (1 byte) and its bytes. The starting corpus is Wine's blocks
// of tests/support/HidPreparsedBlocks.h, each with a few reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "remote/HidReport.h"

using namespace telvo::remote;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameList(const HidUsageList& a, const HidUsageList& b) {
    if (a.Count != b.Count) return false;
    for (std::size_t i = 0; i < a.Count; ++i)
        if (!(a.Usages[i] == b.Usages[i])) return false;
    return true;
}

void CheckLayout(const HidLayout& layout) {
    for (const HidField& field : layout.Fields) {
        Check(field.BitSize >= 1 && field.BitSize <= 32 && field.Count >= 1);
        Check(std::uint64_t{field.BitOffset} + std::uint64_t{field.BitSize} * field.Count <=
              std::uint64_t{layout.InputReportLength} * 8u);
        Check(field.Range ? field.UsageMin <= field.UsageMax : !field.Usages.empty());
    }
}

void CheckReport(const HidLayout& layout, const std::vector<std::uint8_t>& report) {
    HidUsageList on;
    DecodeInputReport(layout, report, on);
    Check(on.Count <= HidUsageList::Capacity);
    for (const HidUsage& usage : on) {
        Check(usage.Usage != 0);
        bool pageOfAField = false;
        for (const HidField& field : layout.Fields) pageOfAField |= field.UsagePage == usage.Page;
        Check(pageOfAField);
        for (const HidUsage* other = on.begin(); other != &usage; ++other) Check(!(*other == usage));
    }
    // The same bytes with more after them decode the same when the report
    // already reached the layout's length.
    std::vector<std::uint8_t> longer(report);
    longer.insert(longer.end(), {0xFF, 0x5A, 0xA5, 0x00});
    HidUsageList again;
    DecodeInputReport(layout, longer, again);
    if (report.size() >= layout.InputReportLength) Check(SameList(on, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t blockLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::vector<std::uint8_t> block(data + 2, data + 2 + blockLength);
    const std::optional<HidLayout> layout = ParsePreparsedData(block);
    if (!layout) return 0;
    CheckLayout(*layout);
    std::size_t at = 2 + blockLength;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::vector<std::uint8_t> report(data + at + 1, data + at + 1 + length);
        CheckReport(*layout, report);
        at += 1 + length;
    }
    return 0;
}
