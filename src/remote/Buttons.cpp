/*
 * Turns a receiver code into a button index and an index into its display name. The catalogue is
 * the single source: an entry's position is its button index, and both lookup tables are filled
 * from it. Each map function is then one read of its own table, because the two interfaces number
 * the same buttons differently.
 */
#include "remote/Buttons.h"

namespace telvo::remote {

const std::array<RemoteButton, ButtonCount> ButtonCatalogue = {{
    {"TV/FM", 0xA3, 0x68},      {"CD", 0xA2, 0xA8},         {"Power", 0xA7, 0x48},
    {"1", 0x98, 0x80},          {"2", 0x90, 0x40},          {"3", 0x88, 0xC0},
    {"4", 0x99, 0x20},          {"5", 0x91, 0xA0},          {"6", 0x89, 0x60},
    {"7", 0x9A, 0xE0},          {"8", 0x92, 0x10},          {"9", 0x8A, 0x90},
    {"0", 0x9B, 0x50},          {"Video", 0x80, 0x38},      {"Audio", 0x81, 0x18},
    {"Fullscreen", 0x82, 0xF0}, {"Display", 0x93, 0x30},    {"Color", 0x8B, 0xB0},
    {"Loop", 0x83, 0xC8},       {"Preview", 0x84, 0x70},    {"AutoScan", 0x9D, 0xB8},
    {"Freeze", 0x95, 0x28},     {"Capture", 0x8D, 0x88},    {"Mute", 0x85, 0x08},
    {"Blank", 0x9C, -1},        {"<", 0x94, 0x00},          {">", 0x8C, 0xE8},
    {"Volume +", 0x8E, 0x58},   {"Volume -", 0x96, 0x78},   {"Channel +", 0x8F, 0xD8},
    {"Channel -", 0x97, 0xF8},  {"Red", 0x9E, -1},          {"Green", 0x9F, -1},
    {"Yellow", 0x86, -1},       {"Blue", 0x87, -1},
}};

namespace {

// Both maps as 256-entry tables, built once from the catalogue at compile time.
struct CodeMaps {
    std::array<ButtonIndex, 256> ReadyFlag{};
    std::array<ButtonIndex, 256> Plain{};
};

constexpr CodeMaps BuildCodeMaps(const std::array<RemoteButton, ButtonCount>& catalogue) {
    CodeMaps maps;
    // Unused codes need this fill: a zero left in the table would mean button 0, "TV/FM".
    maps.ReadyFlag.fill(NoButton);
    maps.Plain.fill(NoButton);
    for (int i = 0; i < ButtonCount; ++i) {
        maps.ReadyFlag[catalogue[i].ReadyFlagCode] = static_cast<ButtonIndex>(i);
        // Zero is a real code here (it belongs to "<"), so only a negative one, which would index
        // outside the table, is skipped.
        if (catalogue[i].PlainCode >= 0) maps.Plain[catalogue[i].PlainCode] = static_cast<ButtonIndex>(i);
    }
    return maps;
}

const CodeMaps Maps = BuildCodeMaps(ButtonCatalogue);

}  // namespace

const char* ButtonName(ButtonIndex button) {
    return button < ButtonCount ? ButtonCatalogue[button].DisplayName : "";
}

// The mask keeps the index within the 256 entries: 0x1A3 becomes 0xA3, button 0.
ButtonIndex MapCodeReadyFlag(std::uint32_t code) { return Maps.ReadyFlag[code & 0xFFu]; }

ButtonIndex MapCodePlain(std::uint32_t code) { return Maps.Plain[code & 0xFFu]; }

}  // namespace telvo::remote
