#include "keys/KeyNotation.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace telvo::keys {

// A token is an underscore, a name without underscores and an underscore, so
// every token in the text lies between two consecutive underscores (a gap),
// and two tokens can only compete for the underscore they share. Expanding
// token by token in table order, each from left to right, therefore comes
// down to granting the gaps that hold a token name in the order (table row,
// position): a gap is granted unless a neighbouring gap that comes earlier in
// that order was granted.
//
// That is decided in one pass from left to right. A gap depends on its right
// neighbour only when the neighbour's row is strictly higher in the table, so
// the gaps still waiting for their right neighbour have strictly falling rows
// and are never more than there are tokens: no memory beyond the result,
// linear time.

namespace {

constexpr std::uint8_t NoRow = 0xFF;
constexpr std::size_t LongestTokenName = 10;  // "WEBREFRESH"
constexpr std::uint64_t NotAName = 0;

// Token names are capital letters and digits: 1 to 36 in six bits each.
constexpr std::uint64_t NameCharacterValue(char character) {
    if (character >= 'A' && character <= 'Z') return static_cast<std::uint64_t>(character - 'A' + 1);
    if (character >= '0' && character <= '9') return static_cast<std::uint64_t>(character - '0' + 27);
    return 0;
}

// A name of up to ten such characters packed into one number (60 bits, no
// character 0, so the length is implied), so that a name is found with one
// hash and a compare or two; NotAName for anything that cannot be a token.
constexpr std::uint64_t PackName(std::string_view name) {
    std::uint64_t packed = 0;
    for (const char character : name) {
        const std::uint64_t value = NameCharacterValue(character);
        if (value == 0) return NotAName;
        packed = packed << 6 | value;
    }
    return packed;
}

constexpr std::size_t NameSlots = 256;

constexpr std::size_t NameSlot(std::uint64_t packed) {
    return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> 56);
}

struct NameTable {
    std::uint64_t Packed[NameSlots] = {};
    std::uint8_t Row[NameSlots] = {};
};

constexpr NameTable MakeNameTable() {
    NameTable table;
    for (std::size_t slot = 0; slot < NameSlots; ++slot) table.Row[slot] = NoRow;
    for (std::size_t row = 0; row < KeyTokens.size(); ++row) {
        const std::string_view name = KeyTokens[row].Name.substr(1, KeyTokens[row].Name.size() - 2);
        std::size_t slot = NameSlot(PackName(name));
        while (table.Row[slot] != NoRow) slot = (slot + 1) % NameSlots;
        table.Packed[slot] = PackName(name);
        table.Row[slot] = static_cast<std::uint8_t>(row);
    }
    return table;
}

constexpr NameTable TokenNames = MakeNameTable();

// The row in KeyTokens of the token whose name (without underscores) is
// `name`, or NoRow.
std::uint8_t TokenRow(std::string_view name) {
    if (name.size() < 2 || name.size() > LongestTokenName) return NoRow;
    const std::uint64_t packed = PackName(name);
    if (packed == NotAName) return NoRow;
    for (std::size_t slot = NameSlot(packed); TokenNames.Row[slot] != NoRow; slot = (slot + 1) % NameSlots)
        if (TokenNames.Packed[slot] == packed) return TokenNames.Row[slot];
    return NoRow;
}

// Text steps for the characters of `text`, written from `out` on.
KeyStep* CopyText(std::string_view text, KeyStep* out) {
    for (const char character : text) *out++ = TextStep(static_cast<std::uint8_t>(character));
    return out;
}

struct Gap {
    std::size_t Open;   // position of the opening underscore
    std::size_t Close;  // position of the closing underscore
    std::uint8_t Row;
    bool LeftFree;      // the left neighbour does not take the opening underscore
    bool Granted;
};

class Expansion {
public:
    explicit Expansion(std::string_view keySequence) : text_(keySequence), expanded_(keySequence.size()) {
        out_ = expanded_.data();
    }

    // The gap between the underscores at `open` and `close`.
    void AddGap(std::size_t open, std::size_t close) {
        const std::uint8_t row = TokenRow(text_.substr(open + 1, close - open - 1));
        if (row == NoRow) {
            Settle();
            return;
        }
        bool leftFree = true;
        if (waitingCount_ > 0) {
            if (row < waiting_[waitingCount_ - 1].Row) {
                // The left neighbour waits for this gap; this one does not
                // depend on it.
            } else {
                Settle();
                leftFree = !lastSettledGranted_;
            }
        }
        // Rows of waiting gaps fall strictly, so there is room.
        waiting_[waitingCount_++] = Gap{open, close, row, leftFree, false};
    }

    ExpandedSequence Finish() {
        Settle();
        out_ = CopyText(text_.substr(emitted_), out_);
        expanded_.resize(static_cast<std::size_t>(out_ - expanded_.data()));
        return std::move(expanded_);
    }

private:
    // The last waiting gap has no right neighbour that comes before it: decide
    // it and, from right to left, every gap that waited for it; then write
    // them out.
    void Settle() {
        if (waitingCount_ == 0) return;
        bool rightGranted = false;
        for (std::size_t index = waitingCount_; index-- > 0;) {
            Gap& gap = waiting_[index];
            gap.Granted = gap.LeftFree && !rightGranted;
            rightGranted = gap.Granted;
        }
        lastSettledGranted_ = waiting_[waitingCount_ - 1].Granted;
        for (std::size_t index = 0; index < waitingCount_; ++index) {
            const Gap& gap = waiting_[index];
            if (!gap.Granted) continue;
            out_ = CopyText(text_.substr(emitted_, gap.Open - emitted_), out_);
            *out_++ = KeyCodeStep(KeyTokens[gap.Row].Code);
            emitted_ = gap.Close + 1;
        }
        waitingCount_ = 0;
    }

    std::string_view text_;
    ExpandedSequence expanded_;
    KeyStep* out_ = nullptr;
    std::size_t emitted_ = 0;  // text before this position is written out
    std::array<Gap, KeyTokens.size()> waiting_{};
    std::size_t waitingCount_ = 0;
    bool lastSettledGranted_ = false;
};

}  // namespace

std::string_view TokenName(KeyCode keyCode) {
    for (const KeyToken& token : KeyTokens)
        if (token.Code == keyCode) return token.Name;
    return {};
}

ExpandedSequence ExpandKeyTokens(std::string_view keySequence) {
    if (keySequence.empty()) return {};
    Expansion expansion(keySequence);
    const char* const begin = keySequence.data();
    const char* const end = begin + keySequence.size();
    const char* previous = static_cast<const char*>(std::memchr(begin, '_', keySequence.size()));
    while (previous != nullptr) {
        const auto* next =
            static_cast<const char*>(std::memchr(previous + 1, '_', static_cast<std::size_t>(end - previous - 1)));
        if (next == nullptr) break;
        expansion.AddGap(static_cast<std::size_t>(previous - begin), static_cast<std::size_t>(next - begin));
        previous = next;
    }
    return expansion.Finish();
}

}  // namespace telvo::keys
