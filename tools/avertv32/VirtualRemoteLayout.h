// The virtual remote's window: its class and caption, its size, and where
// each of the 35 buttons lies in its client area (by button index), so that
// tests can find the window with FindWindow and press a button with the mouse.
// The window has no frame: its client area is the whole window.
#pragma once

#include <array>

#include "remote/Buttons.h"

using namespace telvo::remote;

struct VirtualRemoteRect {
    int Left;
    int Top;
    int Right;
    int Bottom;

    constexpr int CentreX() const { return (Left + Right) / 2; }
    constexpr int CentreY() const { return (Top + Bottom) / 2; }
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

inline constexpr const char* VirtualRemoteClassName = "TelvoVirtualRemote";
inline constexpr const char* VirtualRemoteCaption = "Virtual remote";
inline constexpr int VirtualRemoteWidth = 220;
inline constexpr int VirtualRemoteHeight = 462;
// Corner radius of the handset's outline.
inline constexpr int VirtualRemoteCornerRadius = 18;

// How a button is drawn.
enum class VirtualButtonStyle : unsigned char { Source, Power, Digit, Function, Rocker, Red, Green, Yellow, Blue };

struct VirtualButtonPlace {
    VirtualRemoteRect Rect;
    VirtualButtonStyle Style;
};

namespace VirtualRemoteLayoutDetail {

inline constexpr int Margin = 14;
inline constexpr int ColumnWidth = 60;
inline constexpr int ColumnStep = 66;

constexpr VirtualRemoteRect Cell(int column, int top, int height) {
    return {Margin + column * ColumnStep, top, Margin + column * ColumnStep + ColumnWidth, top + height};
}

constexpr std::array<VirtualButtonPlace, ButtonCount> Build() {
    using Style = VirtualButtonStyle;
    std::array<VirtualButtonPlace, ButtonCount> places{};
    auto place = [&places](int button, VirtualRemoteRect rect, Style style) { places[button] = {rect, style}; };

    // Sources and power on top.
    place(0, Cell(0, 46, 24), Style::Source);  // TV/FM
    place(1, Cell(1, 46, 24), Style::Source);  // CD
    place(2, Cell(2, 46, 24), Style::Power);

    // The digit block, "<" and ">" beside the 0.
    for (int digit = 1; digit <= 9; ++digit)
        place(2 + digit, Cell((digit - 1) % 3, 82 + (digit - 1) / 3 * 28, 24), Style::Digit);
    place(25, Cell(0, 166, 24), Style::Digit);  // <
    place(12, Cell(1, 166, 24), Style::Digit);  // 0
    place(26, Cell(2, 166, 24), Style::Digit);  // >

    // The function buttons, three to a row: Video .. Freeze, then Capture,
    // Blank and Mute.
    for (int button = 13; button <= 21; ++button)
        place(button, Cell((button - 13) % 3, 202 + (button - 13) / 3 * 26, 22), Style::Function);
    place(22, Cell(0, 280, 22), Style::Function);  // Capture
    place(24, Cell(1, 280, 22), Style::Function);  // Blank
    place(23, Cell(2, 280, 22), Style::Function);  // Mute

    // Volume on the left, channel on the right, each a rocker of two.
    constexpr int rockerWidth = 84;
    constexpr int right = VirtualRemoteWidth - Margin;
    place(27, {Margin, 318, Margin + rockerWidth, 344}, Style::Rocker);  // Volume +
    place(28, {Margin, 346, Margin + rockerWidth, 372}, Style::Rocker);  // Volume -
    place(29, {right - rockerWidth, 318, right, 344}, Style::Rocker);    // Channel +
    place(30, {right - rockerWidth, 346, right, 372}, Style::Rocker);    // Channel -

    // The colour buttons.
    constexpr int colourWidth = 42;
    constexpr int colourStep = 50;
    constexpr int colourLeft = (VirtualRemoteWidth - (3 * colourStep + colourWidth)) / 2;
    const Style colours[] = {Style::Red, Style::Green, Style::Yellow, Style::Blue};
    for (int i = 0; i < 4; ++i)
        place(31 + i, {colourLeft + i * colourStep, 386, colourLeft + i * colourStep + colourWidth, 404}, colours[i]);
    return places;
}

}  // namespace VirtualRemoteLayoutDetail

inline constexpr std::array<VirtualButtonPlace, ButtonCount> VirtualRemoteButtons = VirtualRemoteLayoutDetail::Build();

// The lamp that lights while the receiver has a code to report.
inline constexpr VirtualRemoteRect VirtualRemoteLamp = {VirtualRemoteWidth / 2 - 5, 12, VirtualRemoteWidth / 2 + 5, 22};
inline constexpr VirtualRemoteRect VirtualRemoteTitle = {14, 24, VirtualRemoteWidth - 14, 40};
// The switch "Plain codes next run": its box and its label.
inline constexpr VirtualRemoteRect VirtualRemotePlainSwitch = {24, 414, VirtualRemoteWidth - 24, 430};
// The interface that this library presents.
inline constexpr VirtualRemoteRect VirtualRemoteStatusLine = {14, 432, VirtualRemoteWidth - 14, 446};

// The button at a point of the client area, or NoButton.
constexpr ButtonIndex VirtualRemoteButtonAt(int x, int y) {
    for (int button = 0; button < ButtonCount; ++button) {
        if (VirtualRemoteButtons[button].Rect.Contains(x, y)) return static_cast<ButtonIndex>(button);
    }
    return NoButton;
}
