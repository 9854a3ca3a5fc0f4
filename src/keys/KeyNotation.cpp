#include "keys/KeyNotation.h"

#include <cstddef>

// A token is an underscore, a name without underscores and an underscore, so
// every token in the text lies between two consecutive underscores, and two
// tokens can only compete for the underscore they share. Expanding token by
// token in table order, each from left to right, therefore comes down to
// granting the gaps between consecutive underscores that hold a token name in
// the order (table row, position): a gap is granted unless a neighbouring gap
// already holds one of its underscores. That order is made with a counting
// sort over the 32 rows, which keeps the whole expansion linear.

namespace {

constexpr std::uint8_t NoRow = 0xFF;
constexpr std::size_t LongestTokenName = 6;  // "CTRLDN", "CTRLUP"

// The row in KeyTokens of the token whose name (without underscores) is
// `name`, or NoRow.
std::uint8_t TokenRow(std::string_view name) {
    if (name.size() < 2 || name.size() > LongestTokenName) return NoRow;
    for (std::size_t row = 0; row < KeyTokens.size(); ++row) {
        const std::string_view tokenName = KeyTokens[row].Name.substr(1, KeyTokens[row].Name.size() - 2);
        if (tokenName == name) return static_cast<std::uint8_t>(row);
    }
    return NoRow;
}

}  // namespace

ExpandedSequence ExpandKeyTokens(std::string_view keySequence) {
    std::vector<std::size_t> underscores;
    for (std::size_t at = keySequence.find('_'); at != std::string_view::npos; at = keySequence.find('_', at + 1))
        underscores.push_back(at);

    // Gap g lies between underscores[g] and underscores[g + 1].
    const std::size_t gapCount = underscores.size() < 2 ? 0 : underscores.size() - 1;
    std::vector<std::uint8_t> gapRow(gapCount, NoRow);
    std::array<std::size_t, KeyTokens.size() + 1> rowStart{};
    for (std::size_t gap = 0; gap < gapCount; ++gap) {
        const std::size_t nameStart = underscores[gap] + 1;
        gapRow[gap] = TokenRow(keySequence.substr(nameStart, underscores[gap + 1] - nameStart));
        if (gapRow[gap] != NoRow) ++rowStart[gapRow[gap] + 1];
    }
    for (std::size_t row = 1; row < rowStart.size(); ++row) rowStart[row] += rowStart[row - 1];

    std::vector<std::size_t> grantOrder(rowStart.back());
    for (std::size_t gap = 0; gap < gapCount; ++gap)
        if (gapRow[gap] != NoRow) grantOrder[rowStart[gapRow[gap]]++] = gap;

    std::vector<bool> granted(gapCount, false);
    for (const std::size_t gap : grantOrder) {
        const bool leftFree = gap == 0 || !granted[gap - 1];
        const bool rightFree = gap + 1 == gapCount || !granted[gap + 1];
        if (leftFree && rightFree) granted[gap] = true;
    }

    ExpandedSequence expanded;
    expanded.reserve(keySequence.size());
    std::size_t at = 0;
    for (std::size_t gap = 0; gap < gapCount; ++gap) {
        if (!granted[gap]) continue;
        for (; at < underscores[gap]; ++at) expanded.push_back(TextStep(static_cast<std::uint8_t>(keySequence[at])));
        expanded.push_back(KeyCodeStep(KeyTokens[gapRow[gap]].KeyCode));
        at = underscores[gap + 1] + 1;
    }
    for (; at < keySequence.size(); ++at) expanded.push_back(TextStep(static_cast<std::uint8_t>(keySequence[at])));
    return expanded;
}
