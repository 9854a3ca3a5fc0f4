/*
 * Decides which button a LIRC key drives, and turns a [Lirc] value into a binding and back.
 * Resolve goes through the user's bindings in button order and looks in the standard table only
 * when none of them fits. That table is scanned by name but binary-searched by button, so its
 * order by button must hold. A result of Resolve is a snapshot: LircReceiver keeps it for the key
 * being held and resolves again when the bindings change.
 */
#include "remote/LircBindings.h"

#include <algorithm>
#include <utility>

#include "remote/LircProtocol.h"

namespace telvo::remote {

// Only names whose meaning is the button's own. Buttons of the card's remote
// that no input event name plainly means (Display, Color, Loop, Preview,
// AutoScan, Blank) have none: a binding gives them one.
const std::array<LircStandardName, 39> LircStandardNames{{
    {"KEY_TV", 0},           {"KEY_CD", 1},           {"KEY_POWER", 2},
    {"KEY_1", 3},            {"KEY_NUMERIC_1", 3},    {"KEY_2", 4},
    {"KEY_NUMERIC_2", 4},    {"KEY_3", 5},            {"KEY_NUMERIC_3", 5},
    {"KEY_4", 6},            {"KEY_NUMERIC_4", 6},    {"KEY_5", 7},
    {"KEY_NUMERIC_5", 7},    {"KEY_6", 8},            {"KEY_NUMERIC_6", 8},
    {"KEY_7", 9},            {"KEY_NUMERIC_7", 9},    {"KEY_8", 10},
    {"KEY_NUMERIC_8", 10},   {"KEY_9", 11},           {"KEY_NUMERIC_9", 11},
    {"KEY_0", 12},           {"KEY_NUMERIC_0", 12},   {"KEY_VIDEO", 13},
    {"KEY_AUDIO", 14},       {"KEY_FULL_SCREEN", 15}, {"KEY_PAUSE", 21},
    {"KEY_CAMERA", 22},      {"KEY_MUTE", 23},        {"KEY_PREVIOUS", 25},
    {"KEY_NEXT", 26},        {"KEY_VOLUMEUP", 27},    {"KEY_VOLUMEDOWN", 28},
    {"KEY_CHANNELUP", 29},   {"KEY_CHANNELDOWN", 30}, {"KEY_RED", 31},
    {"KEY_GREEN", 32},       {"KEY_YELLOW", 33},      {"KEY_BLUE", 34},
}};

ButtonIndex StandardNameButton(std::string_view buttonName) {
    for (const LircStandardName& entry : LircStandardNames)
        if (entry.Name == buttonName) return entry.Button;
    return NoButton;
}

std::span<const LircStandardName> StandardNamesOf(ButtonIndex button) {
    const auto byButton = [](const LircStandardName& entry, ButtonIndex b) { return entry.Button < b; };
    // The first entry not below button: for 3 that is KEY_1, and last then moves past
    // KEY_NUMERIC_1 to give two names. For 16, which has no name, it lands on KEY_PAUSE (21), last
    // does not move and the span is empty.
    const auto first = std::lower_bound(LircStandardNames.begin(), LircStandardNames.end(), button, byButton);
    auto last = first;
    while (last != LircStandardNames.end() && last->Button == button) ++last;
    return {first, last};
}

namespace {

// A name and the blanks after it, from value[pos].
std::string_view TakeName(std::string_view value, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < value.size() && IsLircNameByte(value[pos])) ++pos;
    const std::string_view name = value.substr(start, pos - start);
    while (pos < value.size() && IsLircBlank(value[pos])) ++pos;
    return name;
}

}  // namespace

// TakeName also eats the blanks behind a name, so the second call starts on the second name. In
// "KEY_OK * x" it stops at x, position 9 of 10, and the value is refused. The 5 in the length test
// is two one-digit numbers and three blanks, which leaves the names 250 bytes together.
std::optional<LircBinding> ParseLircBinding(std::string_view value) {
    std::size_t pos = 0;
    while (pos < value.size() && IsLircBlank(value[pos])) ++pos;
    const std::string_view button = TakeName(value, pos);
    const std::string_view remote = TakeName(value, pos);
    if (button.empty() || remote.empty() || pos != value.size()) return std::nullopt;
    // The shortest line that carries both: "0 0 <button> <remote>".
    if (button.size() + remote.size() + 5 > LircMaxLineLength) return std::nullopt;
    return LircBinding{std::string(button), std::string(remote)};
}

std::string FormatLircBinding(const LircBinding& binding) { return binding.Button + ' ' + binding.Remote; }

const std::optional<LircBinding>& LircBindings::operator[](ButtonIndex button) const {
    // The result is a reference, so the empty binding has to outlive the call.
    static const std::optional<LircBinding> none;
    return button < ButtonCount ? bindings_[button] : none;
}

void LircBindings::Set(ButtonIndex button, std::optional<LircBinding> binding) {
    if (button < ButtonCount) bindings_[button] = std::move(binding);
}

void LircBindings::Learn(ButtonIndex button, LircBinding binding) {
    // Leaves before the scan: otherwise a bad index would take the key from its buttons and give
    // it to none.
    if (button >= ButtonCount) return;
    for (std::optional<LircBinding>& other : bindings_)
        if (other && other->Button == binding.Button && (binding.AnyRemote() || other->Remote == binding.Remote))
            other.reset();
    bindings_[button] = std::move(binding);
}

bool LircBindings::Empty() const {
    return std::none_of(bindings_.begin(), bindings_.end(), [](const auto& binding) { return binding.has_value(); });
}

LircMatch LircBindings::Resolve(std::string_view button, std::string_view remote) const {
    ButtonIndex anyRemote = NoButton;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const std::optional<LircBinding>& binding = bindings_[i];
        if (!binding || binding->Button != button) continue;
        // An exact match can end the scan, a wildcard cannot. With 5=KEY_OK * and 9=KEY_OK
        // myremote, KEY_OK from myremote notes 5, goes on and returns 9; from another remote it
        // returns 5 after the loop.
        if (binding->Remote == remote && !binding->AnyRemote())
            return {static_cast<ButtonIndex>(i), LircMatchKind::Binding};
        if (binding->AnyRemote() && anyRemote == NoButton) anyRemote = static_cast<ButtonIndex>(i);
    }
    if (anyRemote != NoButton) return {anyRemote, LircMatchKind::Binding};
    const ButtonIndex standard = StandardNameButton(button);
    if (standard != NoButton) return {standard, LircMatchKind::StandardName};
    return {};
}

}  // namespace telvo::remote
