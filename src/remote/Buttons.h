// The 35 buttons of the remote control and the two maps from a receiver code
// to a button. Everything kept or shown per button is indexed by its button
// index, 0 to 34, in the fixed order of the catalogue.
#pragma once

#include <array>
#include <cstdint>

namespace telvo::remote {

using ButtonIndex = std::uint8_t;

inline constexpr int ButtonCount = 35;
// What a map returns for a code that names no button. Any index of 35 or
// more counts as no button.
inline constexpr ButtonIndex NoButton = 255;

struct RemoteButton {
    const char* DisplayName;
    std::uint8_t ReadyFlagCode;  // code in the ready-flag interface (128..191)
    std::int16_t PlainCode;      // code in the plain interface, -1 for none
};

extern const std::array<RemoteButton, ButtonCount> ButtonCatalogue;

// Display name of a button index 0..34 (exactly as shown in the grids).
const char* ButtonName(ButtonIndex button);

// Ready-flag interface (receiver mode 1). Only the low 8 bits of code count.
ButtonIndex MapCodeReadyFlag(std::uint32_t code);
// Plain interface (receiver mode 2). Only the low 8 bits of code count.
ButtonIndex MapCodePlain(std::uint32_t code);

}  // namespace telvo::remote
