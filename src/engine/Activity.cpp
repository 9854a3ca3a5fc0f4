#include "engine/Activity.h"

#include <algorithm>

namespace telvo::engine {

namespace {

void AppendDigits(std::string& text, unsigned value, int digits) {
    char buffer[8];
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.append(buffer, static_cast<std::size_t>(digits));
}

std::string ButtonText(remote::ButtonIndex button) {
    return button < remote::ButtonCount ? remote::ButtonName(button) : "no button";
}

std::string ProfileText(const ActivityEvent& event) {
    switch (event.Way) {
    case ProfileWay::None:
        break;
    case ProfileWay::ByCaption:
        return event.Profile + ", by caption";
    case ProfileWay::ByProgram:
        return event.Profile + ", by program";
    case ProfileWay::Chosen:
        return event.Profile + ", chosen in the main window";
    }
    return "no profile";
}

std::string OutcomeText(const ActivityEvent& event) {
    switch (event.Outcome) {
    case PressOutcome::Typed:
        return "typed " + event.Detail;
    case PressOutcome::Launched:
        return "launched " + event.Detail;
    case PressOutcome::NoAction:
        return "nothing: no sequence and no program";
    case PressOutcome::LaunchOff:
        return "nothing: no sequence, and \"Enable, if profile application is running\" is off";
    case PressOutcome::NoButton:
        return "nothing: it drives no button";
    }
    return {};
}

// The file name of a path: after its last "\", "/" or ":".
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TimeText(const ClockTime& time) {
    std::string text;
    AppendDigits(text, time.Hour, 2);
    text += ':';
    AppendDigits(text, time.Minute, 2);
    text += ':';
    AppendDigits(text, time.Second, 2);
    text += '.';
    AppendDigits(text, time.Millisecond, 3);
    return text;
}

std::string ActivityLine(const ActivityEvent& event) {
    std::string line = TimeText(event.Time) + "  " + event.Source.Text() + "; ";
    switch (event.Kind) {
    case ActivityKind::Press:
        if (event.Outcome == PressOutcome::NoButton) return line + OutcomeText(event);
        return line + ButtonText(event.Button) + "; " + ProfileText(event) + "; " + OutcomeText(event);
    case ActivityKind::HoldRepeats:
        return line + ButtonText(event.Button) + "; held: " + std::to_string(event.Count) +
               (event.Count == 1 ? " repeat" : " repeats") + " pressed nothing";
    case ActivityKind::Dropped:
        return line + ButtonText(event.Button) + "; dropped: 8 presses were waiting";
    case ActivityKind::Learned:
        return line + "learned for " + ButtonText(event.Button);
    }
    return line;
}

std::string ShortOutcomeText(const ActivityEvent& event) {
    if (event.Kind != ActivityKind::Press || event.Button >= remote::ButtonCount) return {};
    std::string text = std::string(remote::ButtonName(event.Button)) + ": ";
    switch (event.Outcome) {
    case PressOutcome::Typed:
        return text + "typed in " + event.Profile;
    case PressOutcome::Launched:
        return text + "started " + FileNameOf(event.Detail);
    case PressOutcome::NoAction:
    case PressOutcome::LaunchOff:
    case PressOutcome::NoButton:
        break;
    }
    return event.Profile.empty() ? text + "nothing to do" : text + "nothing to do in " + event.Profile;
}

ActivityEvent& ActivityLog::Take(ActivityKind kind) {
    std::size_t slot;
    if (size_ < ActivityCapacity) {
        slot = (first_ + size_) % ActivityCapacity;
        ++size_;
    } else {
        slot = first_;
        first_ = (first_ + 1) % ActivityCapacity;
    }
    ++total_;
    ActivityEvent& event = ring_[slot];
    event.Kind = kind;
    event.Time = clock_ != nullptr ? clock_->Now() : ClockTime{};
    // The source's names are kept: every event's fill sets its source.
    event.Source.Origin = remote::PressOrigin::Card;
    event.Source.Code = 0;
    event.Source.Name[0] = '\0';
    event.Source.Remote[0] = '\0';
    event.Button = remote::NoButton;
    event.Profile.clear();
    event.Way = ProfileWay::None;
    event.Outcome = PressOutcome::NoAction;
    event.Detail.clear();
    event.Count = 0;
    return event;
}

void ActivityLog::Tell(const ActivityEvent& event) {
    // A listener added or removed by a listener counts from the next event.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i)
        if (listeners_[i].second) listeners_[i].second(event);
}

ActivityLog::ListenerId ActivityLog::OnActivity(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ActivityLog::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace telvo::engine
