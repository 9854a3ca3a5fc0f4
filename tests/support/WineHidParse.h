// Wine's own report-descriptor parser, called in this process: hidparse.sys
// is a PE module whose HidP_GetCollectionDescription turns a report
// descriptor into the preparsed-data block a device of that descriptor
// hands out (RIDI_PREPARSEDDATA), with no device at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hidtest {

struct ParsedCollection {
    std::uint16_t UsagePage = 0;
    std::uint16_t Usage = 0;
    std::uint16_t InputLength = 0;
    std::vector<std::uint8_t> Block;
};

// The collections of a descriptor; empty with error set when the parser is
// not there or refuses the descriptor.
std::vector<ParsedCollection> ParseWithWine(std::span<const std::uint8_t> descriptor, std::string& error);

}  // namespace hidtest
