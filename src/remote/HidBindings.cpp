#include "remote/HidBindings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "text/HexDigit.h"

namespace telvo::remote {

namespace {

constexpr std::uint16_t GenericDesktopPage = 0x01;
constexpr std::uint16_t KeyboardPage = 0x07;
constexpr std::uint16_t ConsumerPage = 0x0C;
constexpr std::uint16_t MceRemotePage = 0xFFBC;
constexpr std::uint16_t FirstVendorPage = 0xFF00;

// Consumer usages Windows acts on itself: a single usage or a range.
struct UsageRange {
    std::uint16_t First;
    std::uint16_t Last;
};
constexpr UsageRange ConsumerUsagesWindowsHandles[] = {
    {0x0030, 0x0034},  // power, reset, sleep
    {0x009C, 0x009D},  // channel up and down (app commands)
    {0x00B0, 0x00B7},  // play, pause, record, fast forward, rewind, next, previous, stop
    {0x00CD, 0x00CD},  // play/pause
    {0x00E2, 0x00E3},  // mute, bass
    {0x00E5, 0x00E5},  // bass boost
    {0x00E9, 0x00EA},  // volume up and down
    {0x0183, 0x0183},  // media player
    {0x018A, 0x018A},  // mail
    {0x0192, 0x0192},  // calculator
    {0x0194, 0x0194},  // my computer
    {0x0201, 0x0203},  // new, open, close
    {0x0207, 0x0208},  // save, print
    {0x021A, 0x021D},  // undo, copy, cut, paste
    {0x0221, 0x0221},  // search
    {0x0223, 0x0227},  // home, back, forward, stop, refresh
    {0x022A, 0x022A},  // favorites
    {0x0279, 0x0279},  // redo
    {0x0289, 0x0289},  // reply
    {0x028B, 0x028C},  // forward mail, send
};

constexpr HidStandardUsage StandardUsages[] = {
    {{MceRemotePage, 0x5B}, 31, "Red"},
    {{MceRemotePage, 0x5C}, 32, "Green"},
    {{MceRemotePage, 0x5D}, 33, "Yellow"},
    {{MceRemotePage, 0x5E}, 34, "Blue"},
    {{MceRemotePage, 0x25}, 0, "Live TV"},
    {{ConsumerPage, 0x0089}, 0, "Media Select TV"},
    {{ConsumerPage, 0x0091}, 1, "Media Select CD"},
    {{MceRemotePage, 0x48}, 19, "Recorded TV"},
    {{ConsumerPage, 0x0065}, 22, "Snapshot"},
    {{ConsumerPage, 0x0232}, 15, "Full Screen View"},
    {{ConsumerPage, 0x008D}, 16, "Program Guide"},
    {{ConsumerPage, 0x0209}, 16, "Properties (Details)"},
};

// 1 to 4 hexadecimal digits, the whole text.
std::optional<std::uint16_t> ParseHex16(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const int digit = text::HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(value);
}

// PAGE:USAGE, or VID:PID.
std::optional<std::pair<std::uint16_t, std::uint16_t>> ParsePair(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint16_t> first = ParseHex16(text.substr(0, colon));
    const std::optional<std::uint16_t> second = ParseHex16(text.substr(colon + 1));
    if (!first || !second) return std::nullopt;
    return std::make_pair(*first, *second);
}

void AppendHex(std::string& out, unsigned value, int digits) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += Digits[(value >> shift) & 0x0F];
}

}  // namespace

std::optional<HidBinding> ParseHidBinding(std::string_view value) {
    const std::size_t at = value.find('@');
    const auto usage = ParsePair(value.substr(0, at));
    if (!usage || usage->first == 0 || usage->second == 0) return std::nullopt;
    HidBinding binding{{usage->first, usage->second}, std::nullopt};
    if (WindowsHandles(binding.Usage)) return std::nullopt;
    if (at != std::string_view::npos) {
        const auto device = ParsePair(value.substr(at + 1));
        if (!device) return std::nullopt;
        binding.Device = HidDeviceId{device->first, device->second};
    }
    return binding;
}

std::string FormatHidUsage(HidUsage usage) {
    std::string text;
    text.reserve(9);
    AppendHex(text, usage.Page, 4);
    text += ':';
    AppendHex(text, usage.Usage, usage.Page >= FirstVendorPage && usage.Usage < 0x100 ? 2 : 4);
    return text;
}

std::string FormatHidBinding(const HidBinding& binding) {
    std::string text = FormatHidUsage(binding.Usage);
    if (binding.Device) {
        text += '@';
        AppendHex(text, binding.Device->Vendor, 4);
        text += ':';
        AppendHex(text, binding.Device->Product, 4);
    }
    return text;
}

bool WindowsHandles(HidUsage usage) {
    switch (usage.Page) {
    case GenericDesktopPage:
    case KeyboardPage:
        return true;
    case ConsumerPage:
        return std::any_of(std::begin(ConsumerUsagesWindowsHandles), std::end(ConsumerUsagesWindowsHandles),
                           [&](const UsageRange& range) { return usage.Usage >= range.First && usage.Usage <= range.Last; });
    case MceRemotePage:
        return usage.Usage == 0x0D;  // the green Start button: Windows opens its media center
    default:
        return false;
    }
}

std::span<const HidStandardUsage> HidStandardUsages() { return StandardUsages; }

ButtonIndex StandardHidButton(HidUsage usage) {
    for (const HidStandardUsage& standard : StandardUsages)
        if (standard.Usage == usage) return standard.Button;
    return NoButton;
}

const std::optional<HidBinding>& HidBindings::operator[](ButtonIndex button) const {
    static const std::optional<HidBinding> none;
    return button < ButtonCount ? bindings_[button] : none;
}

void HidBindings::Set(ButtonIndex button, std::optional<HidBinding> binding) {
    if (button < ButtonCount) bindings_[button] = binding;
}

void HidBindings::Learn(ButtonIndex button, HidUsage usage) {
    if (button >= ButtonCount) return;
    for (std::optional<HidBinding>& other : bindings_)
        if (other && other->Usage == usage) other.reset();
    bindings_[button] = HidBinding{usage, std::nullopt};
}

bool HidBindings::Empty() const { return Count() == 0; }

int HidBindings::Count() const {
    return static_cast<int>(std::count_if(bindings_.begin(), bindings_.end(), [](const auto& b) { return b.has_value(); }));
}

ButtonIndex HidBindings::ButtonOf(HidUsage usage, HidDeviceId device) const {
    if (WindowsHandles(usage)) return NoButton;
    for (int b = 0; b < ButtonCount; ++b) {
        const std::optional<HidBinding>& binding = bindings_[static_cast<std::size_t>(b)];
        if (binding && binding->Usage == usage && (!binding->Device || *binding->Device == device))
            return static_cast<ButtonIndex>(b);
    }
    return StandardHidButton(usage);
}

}  // namespace telvo::remote
