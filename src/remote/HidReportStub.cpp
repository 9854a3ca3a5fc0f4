// TEMPORARY: stands in for the decoder until its branch is merged.
#include "remote/HidReport.h"

namespace telvo::remote {
std::optional<HidLayout> ParsePreparsedData(std::span<const std::uint8_t>) { return std::nullopt; }
void DecodeInputReport(const HidLayout&, std::span<const std::uint8_t>, HidUsageList&) {}
}  // namespace telvo::remote
