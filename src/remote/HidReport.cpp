#include "remote/HidReport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace telvo::remote {
namespace {

// The block as Windows and Wine 8 lay it out (measured on Wine's own blocks,
// docs/PLATFORM-NOTES.md): a 44-byte header, then the value caps of input,
// output and feature reports, 104 bytes each, then the link collections.
constexpr std::size_t HeaderSize = 44;
constexpr std::size_t CapsSize = 104;
constexpr char Magic[8] = {'H', 'i', 'd', 'P', ' ', 'K', 'D', 'R'};

// Header fields.
constexpr std::size_t UsageAt = 8;
constexpr std::size_t UsagePageAt = 10;
constexpr std::size_t InputCapsStartAt = 16;
constexpr std::size_t InputCapsCountAt = 18;
constexpr std::size_t InputCapsEndAt = 20;
constexpr std::size_t InputReportLengthAt = 22;
constexpr std::size_t CapsBytesAt = 40;  // the bytes of all caps together

// Fields of one caps.
constexpr std::size_t CapUsagePageAt = 0;
constexpr std::size_t CapReportIdAt = 2;
constexpr std::size_t CapStartBitAt = 3;
constexpr std::size_t CapBitSizeAt = 4;
constexpr std::size_t CapReportCountAt = 6;
constexpr std::size_t CapStartByteAt = 8;
constexpr std::size_t CapBitFieldAt = 12;  // the main item's bits
constexpr std::size_t CapFlagsAt = 24;
constexpr std::size_t CapUsageMinAt = 60;
constexpr std::size_t CapUsageMaxAt = 62;
constexpr std::size_t CapDataIndexMinAt = 72;
constexpr std::size_t CapLogicalMinAt = 76;
constexpr std::size_t CapLogicalMaxAt = 80;

// The main item's bits: constant, variable (else an array).
constexpr std::uint32_t ItemConstant = 0x01;
constexpr std::uint32_t ItemVariable = 0x02;
// The caps' own flags.
constexpr std::uint32_t FlagArrayHasMore = 0x01;  // an array's usage list goes on in the next caps
constexpr std::uint32_t FlagConstant = 0x02;
constexpr std::uint32_t FlagButton = 0x04;
constexpr std::uint32_t FlagRange = 0x10;

// Bounds that keep a hostile block's layout small and its decoding quick: the
// usages of one array's list, and the items of all fields together (a keyboard
// with a key per bit has about 256). A field past them is left out.
constexpr std::size_t MaxListUsages = 1024;
constexpr std::size_t MaxItems = 8192;
constexpr std::uint16_t MaxBitSize = 32;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

struct Caps {
    std::uint16_t UsagePage;
    std::uint8_t ReportId;
    std::uint32_t BitOffset;
    std::uint16_t BitSize;
    std::uint16_t Count;
    std::uint32_t ItemBits;
    std::uint32_t Flags;
    std::uint16_t UsageMin;
    std::uint16_t UsageMax;
    std::uint16_t DataIndexMin;
    std::int32_t LogicalMin;
    std::int32_t LogicalMax;

    bool Constant() const { return (ItemBits & ItemConstant) != 0 || (Flags & FlagConstant) != 0; }
    bool Array() const { return (ItemBits & ItemVariable) == 0; }
    bool Range() const { return (Flags & FlagRange) != 0; }
    // Padding and fields of usage 0: no usage at all. HidP_GetCaps does not
    // count them either.
    bool NoUsage() const { return UsageMin == 0 && UsageMax == 0; }
};

Caps ReadCaps(const std::uint8_t* p) {
    Caps c{};
    c.UsagePage = U16(p + CapUsagePageAt);
    c.ReportId = p[CapReportIdAt];
    c.BitSize = U16(p + CapBitSizeAt);
    c.Count = U16(p + CapReportCountAt);
    c.BitOffset = static_cast<std::uint32_t>(U16(p + CapStartByteAt)) * 8u + p[CapStartBitAt];
    c.ItemBits = U32(p + CapBitFieldAt);
    c.Flags = U32(p + CapFlagsAt);
    c.UsageMin = U16(p + CapUsageMinAt);
    c.UsageMax = U16(p + CapUsageMaxAt);
    c.DataIndexMin = U16(p + CapDataIndexMinAt);
    c.LogicalMin = I32(p + CapLogicalMinAt);
    c.LogicalMax = I32(p + CapLogicalMaxAt);
    return c;
}

// The field of one caps or of one array's chain of caps; false when the
// chain cannot be read as one field (mixed pages, too many usages), which
// leaves it out. Wine keeps an array's usage list in reverse, the first
// usage in the chain's last caps; the data indices give the order either way.
bool MakeField(std::span<const Caps> chain, HidField& field) {
    const Caps& first = chain.front();
    field.ReportId = first.ReportId;
    field.BitOffset = first.BitOffset;
    field.BitSize = first.BitSize;
    field.Count = first.Count;
    field.Array = first.Array();
    field.UsagePage = first.UsagePage;
    field.LogicalMin = first.LogicalMin;
    field.LogicalMax = first.LogicalMax;
    if (field.Array && field.LogicalMin >= 0 && field.LogicalMax < field.LogicalMin) {
        // A one-byte Logical Maximum of 0xFF reads as -1: what the device
        // means is the unsigned value of the item's size.
        field.LogicalMax = static_cast<std::int32_t>(static_cast<std::uint32_t>(field.LogicalMax) &
                                                     (field.BitSize >= 32 ? 0xFFFFFFFFu : (1u << field.BitSize) - 1u));
    }
    if (chain.size() == 1) {
        if (first.Range()) {
            field.Range = true;
            field.UsageMin = first.UsageMin;
            field.UsageMax = first.UsageMax;
        } else {
            field.Usages.assign(1, first.UsageMin);
        }
        return true;
    }
    std::vector<const Caps*> ordered;
    ordered.reserve(chain.size());
    for (const Caps& c : chain) {
        if (c.UsagePage != first.UsagePage) return false;
        ordered.push_back(&c);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Caps* a, const Caps* b) { return a->DataIndexMin < b->DataIndexMin; });
    for (const Caps* c : ordered) {
        const std::uint16_t last = c->Range() ? c->UsageMax : c->UsageMin;
        if (static_cast<std::size_t>(last - c->UsageMin) + 1 + field.Usages.size() > MaxListUsages) return false;
        for (std::uint32_t u = c->UsageMin; u <= last; ++u) field.Usages.push_back(static_cast<std::uint16_t>(u));
    }
    return true;
}

// The item of size bits at bit position at, or false when it is not all
// inside the bytes.
bool ReadItem(std::span<const std::uint8_t> bytes, std::uint32_t at, std::uint16_t size, std::uint32_t& value) {
    const std::uint64_t end = static_cast<std::uint64_t>(at) + size;
    if (end > static_cast<std::uint64_t>(bytes.size()) * 8u) return false;
    const std::size_t first = at / 8u;
    const std::size_t last = static_cast<std::size_t>((end - 1) / 8u);
    std::uint64_t bits = 0;
    for (std::size_t i = first; i <= last; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8u * (i - first));
    bits >>= at % 8u;
    value = static_cast<std::uint32_t>(size >= 32 ? bits : bits & ((std::uint64_t{1} << size) - 1u));
    return true;
}

void AddOnce(HidUsageList& on, HidUsage usage) {
    if (usage.Usage != 0 && !on.Contains(usage)) on.Add(usage);
}

}  // namespace

std::optional<HidLayout> ParsePreparsedData(std::span<const std::uint8_t> block) {
    if (block.size() < HeaderSize || std::memcmp(block.data(), Magic, sizeof Magic) != 0) return std::nullopt;
    const std::uint8_t* header = block.data();
    const std::size_t start = U16(header + InputCapsStartAt);
    const std::size_t count = U16(header + InputCapsCountAt);
    const std::size_t end = U16(header + InputCapsEndAt);
    const std::size_t capsBytes = U16(header + CapsBytesAt);
    if (end < start || end - start != count) return std::nullopt;
    if (end * CapsSize > capsBytes || capsBytes > block.size() - HeaderSize) return std::nullopt;

    HidLayout layout;
    layout.Collection = {U16(header + UsagePageAt), U16(header + UsageAt)};
    layout.InputReportLength = U16(header + InputReportLengthAt);
    const std::uint64_t reportBits = static_cast<std::uint64_t>(layout.InputReportLength) * 8u;

    std::vector<Caps> caps;
    caps.reserve(count);
    for (std::size_t i = start; i < end; ++i) {
        const Caps c = ReadCaps(block.data() + HeaderSize + i * CapsSize);
        const std::uint64_t bits = static_cast<std::uint64_t>(c.BitOffset) + std::uint64_t{c.BitSize} * c.Count;
        if (bits > reportBits) return std::nullopt;
        if (c.Range() && c.UsageMin > c.UsageMax) return std::nullopt;
        if (!c.NoUsage()) ++((c.Flags & FlagButton) != 0 ? layout.ButtonCaps : layout.ValueCaps);
        caps.push_back(c);
    }

    std::size_t items = 0;
    for (std::size_t i = 0; i < caps.size();) {
        // An array's chain: the caps that say more follows, and the one after.
        std::size_t next = i + 1;
        if (caps[i].Array())
            while (next < caps.size() && (caps[next - 1].Flags & FlagArrayHasMore) != 0) ++next;
        const std::span<const Caps> chain(caps.data() + i, next - i);
        i = next;
        const Caps& first = chain.front();
        if (first.Constant() || first.BitSize == 0 || first.BitSize > MaxBitSize || first.Count == 0) continue;
        if (chain.size() == 1 && first.NoUsage()) continue;
        HidField field;
        if (!MakeField(chain, field)) continue;
        if (items + field.Count > MaxItems) continue;
        items += field.Count;
        layout.Fields.push_back(std::move(field));
    }
    // In the order of the report's bytes, whatever the order of the caps.
    std::stable_sort(layout.Fields.begin(), layout.Fields.end(), [](const HidField& a, const HidField& b) {
        return a.ReportId != b.ReportId ? a.ReportId < b.ReportId : a.BitOffset < b.BitOffset;
    });
    return layout;
}

void DecodeInputReport(const HidLayout& layout, std::span<const std::uint8_t> report, HidUsageList& on) {
    if (report.empty()) return;
    const std::span<const std::uint8_t> bytes = report.first(std::min<std::size_t>(report.size(), layout.InputReportLength));
    if (bytes.empty()) return;
    const std::uint8_t id = bytes[0];
    for (const HidField& field : layout.Fields) {
        if (field.ReportId != 0 && field.ReportId != id) continue;
        for (std::uint32_t i = 0; i < field.Count; ++i) {
            std::uint32_t raw = 0;
            if (!ReadItem(bytes, field.BitOffset + i * field.BitSize, field.BitSize, raw)) break;
            if (!field.Array) {
                if (raw == 0) continue;
                std::uint16_t usage = 0;
                if (field.Range)
                    usage = static_cast<std::uint16_t>(std::min<std::uint32_t>(field.UsageMin + i, field.UsageMax));
                else if (!field.Usages.empty())
                    usage = field.Usages[std::min<std::size_t>(i, field.Usages.size() - 1)];
                AddOnce(on, {field.UsagePage, usage});
                continue;
            }
            // A negative Logical Minimum makes the items signed.
            std::int64_t value = raw;
            if (field.LogicalMin < 0 && field.BitSize < 32 && (raw >> (field.BitSize - 1)) != 0)
                value -= std::int64_t{1} << field.BitSize;
            else if (field.LogicalMin < 0 && field.BitSize == 32)
                value = static_cast<std::int32_t>(raw);
            if (value < field.LogicalMin || value > field.LogicalMax) continue;
            const std::uint64_t index = static_cast<std::uint64_t>(value - field.LogicalMin);
            if (field.Range) {
                if (index > static_cast<std::uint64_t>(field.UsageMax - field.UsageMin)) continue;
                AddOnce(on, {field.UsagePage, static_cast<std::uint16_t>(field.UsageMin + index)});
            } else if (index < field.Usages.size()) {
                AddOnce(on, {field.UsagePage, field.Usages[static_cast<std::size_t>(index)]});
            }
        }
    }
}

}  // namespace telvo::remote
