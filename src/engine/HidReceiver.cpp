#include "engine/HidReceiver.h"

#include <algorithm>
#include <utility>

#include "remote/ReceiverPoll.h"

namespace telvo::engine {

namespace {

// Repeat periods after the press before the first repeat, as the card's.
constexpr std::uint64_t PeriodsBeforeRepeat = 3;

}  // namespace

std::string HidReceiver::StateLine() const {
    if (!unavailable_.empty()) return "HID remotes: not available (" + unavailable_ + ")";
    std::string text = present_ == 0 ? "HID remotes: none present" : "HID remotes: " + std::to_string(present_) + " present";
    const int bound = bindings_.Count();
    if (bound > 0) text += ", " + std::to_string(bound) + " bound";
    if (Learning()) text += ", learning";
    return text;
}

std::vector<remote::HidUsage> HidReceiver::Collections() const {
    std::vector<remote::HidUsage> collections{remote::MceRemoteCollection, remote::ConsumerControlCollection};
    for (int b = 0; b < remote::ButtonCount; ++b) {
        const std::optional<remote::HidBinding>& binding = bindings_[static_cast<remote::ButtonIndex>(b)];
        // A usage Windows keeps drives nothing: its page (keyboards, mice)
        // is never listened to.
        if (!binding || remote::WindowsHandles(binding->Usage) ||
            binding->Usage.Page == remote::MceRemoteCollection.Page ||
            binding->Usage.Page == remote::ConsumerControlCollection.Page)
            continue;
        const remote::HidUsage wholePage{binding->Usage.Page, 0};
        if (std::find(collections.begin(), collections.end(), wholePage) == collections.end())
            collections.push_back(wholePage);
    }
    return collections;
}

void HidReceiver::SetBindings(remote::HidBindings bindings) {
    if (stopped_) return;
    EndHold();
    const std::vector<remote::HidUsage> before = Collections();
    bindings_ = std::move(bindings);
    if (Collections() != before && OnCollectionsChanged) OnCollectionsChanged();
}

void HidReceiver::SetDevicesPresent(int count) { present_ = std::max(count, 0); }

void HidReceiver::SetUnavailable(std::string why) { unavailable_ = std::move(why); }

HidReceiver::LastReport& HidReceiver::ReportOf(HidDeviceKey device, std::uint8_t reportId) {
    LastReport* oldest = &reports_[0];
    for (LastReport& report : reports_) {
        if (report.Used && report.Device == device && report.ReportId == reportId) return report;
        if (!report.Used) {
            if (oldest->Used) oldest = &report;
        } else if (oldest->Used && report.Age < oldest->Age) {
            oldest = &report;
        }
    }
    // A device and report ID not seen yet (or given up): nothing was on.
    *oldest = LastReport{true, device, reportId, {}, 0};
    return *oldest;
}

void HidReceiver::Receive(HidDeviceKey device, remote::HidDeviceId id, std::uint8_t reportId,
                          const remote::HidUsageList& on, std::uint64_t nowMs, bool receiverWindowInFront) {
    if (stopped_) return;
    LastReport& last = ReportOf(device, reportId);
    last.Age = ++reportSequence_;
    const remote::HidUsageList before = last.On;
    last.On = on;

    if (hold_.Active && hold_.Device == device && hold_.ReportId == reportId && !on.Contains(hold_.Usage)) EndHold();

    std::array<remote::ButtonIndex, remote::HidUsageList::Capacity> presses{};
    std::array<remote::PressSource, remote::HidUsageList::Capacity> sources{};
    std::array<remote::HidUsage, remote::HidUsageList::Capacity> unbound{};
    std::size_t pressCount = 0, unboundCount = 0;
    std::optional<remote::HidUsage> learnedUsage;
    for (const remote::HidUsage usage : on) {
        if (before.Contains(usage) || remote::WindowsHandles(usage)) continue;
        if (Learning() && receiverWindowInFront) {
            // The learned usage: its hold presses nothing, and nothing else
            // of this report is pressed.
            EndHold();
            StartHold(device, reportId, usage, remote::NoButton, true, nowMs);
            learnedUsage = usage;
            break;
        }
        const remote::ButtonIndex button = bindings_.ButtonOf(usage, id);
        EndHold();
        StartHold(device, reportId, usage, button, false, nowMs);
        if (button == remote::NoButton) {
            unbound[unboundCount++] = usage;
        } else {
            presses[pressCount] = button;
            sources[pressCount++] = remote::PressSource::Hid(remote::FormatHidUsage(usage));
        }
    }

    if (learnedUsage) {
        const std::function<void(remote::HidUsage)> told = std::move(learned_);
        learned_ = nullptr;
        told(*learnedUsage);
        return;
    }
    if (OnUnbound)
        for (std::size_t i = 0; i < unboundCount; ++i) OnUnbound(remote::PressSource::Hid(remote::FormatHidUsage(unbound[i])));
    if (pressCount > 0 && OnPresses)
        OnPresses(std::span<const remote::ButtonIndex>(presses.data(), pressCount),
                  std::span<const remote::PressSource>(sources.data(), pressCount));
}

void HidReceiver::DeviceRemoved(HidDeviceKey device) {
    if (hold_.Active && hold_.Device == device) EndHold();
    for (LastReport& report : reports_)
        if (report.Used && report.Device == device) report = LastReport{};
}

std::uint64_t HidReceiver::PeriodMs() const {
    return static_cast<std::uint64_t>(remote::PollIntervalForCount(rule_.RepeatCount));
}

void HidReceiver::StartHold(HidDeviceKey device, std::uint8_t reportId, remote::HidUsage usage,
                            remote::ButtonIndex button, bool learned, std::uint64_t nowMs) {
    hold_ = Hold{true, device, reportId, usage, button, learned, nowMs + PeriodsBeforeRepeat * PeriodMs(), 0};
}

void HidReceiver::EndHold() {
    if (!hold_.Active) return;
    const Hold ended = hold_;
    hold_.Active = false;
    if (!ended.Learned && ended.Button != remote::NoButton && ended.Unpressed > 0 && OnHoldRepeats)
        OnHoldRepeats(remote::PressSource::Hid(remote::FormatHidUsage(ended.Usage)), ended.Button, ended.Unpressed);
}

std::optional<std::uint64_t> HidReceiver::NextDue() const {
    // With Disable key-repeat the timer still runs, to count the repeats
    // that press nothing.
    if (stopped_ || !hold_.Active || hold_.Learned || hold_.Button == remote::NoButton) return std::nullopt;
    return hold_.DueMs;
}

void HidReceiver::Tick(std::uint64_t nowMs) {
    const std::optional<std::uint64_t> due = NextDue();
    if (!due || nowMs < *due) return;
    const std::uint64_t period = PeriodMs();
    // A late timer gives one press, not a burst of the ones it missed.
    hold_.DueMs = *due + period > nowMs ? *due + period : nowMs + period;
    if (rule_.DisableRepeat) {
        ++hold_.Unpressed;
        return;
    }
    if (!OnPresses) return;
    const remote::ButtonIndex presses[] = {hold_.Button};
    const remote::PressSource sources[] = {remote::PressSource::Hid(remote::FormatHidUsage(hold_.Usage))};
    OnPresses(presses, sources);
}

// A usage can come only from a remote that is there.
bool HidReceiver::CanLearn() const { return !stopped_ && unavailable_.empty() && present_ > 0; }

std::string HidReceiver::WhyNotLearn() const {
    if (stopped_) return {};
    if (!unavailable_.empty()) return "HID remotes are learned through raw input, which is not available (" + unavailable_ + ").";
    if (present_ == 0) return "Learn waits until a HID remote is present.";
    return {};
}

bool HidReceiver::StartLearning(std::function<void(remote::HidUsage)> learned) {
    if (!CanLearn()) return false;
    learned_ = learned ? std::move(learned) : [](remote::HidUsage) {};
    return true;
}

void HidReceiver::CancelLearning() { learned_ = nullptr; }

void HidReceiver::Stop() {
    learned_ = nullptr;
    hold_.Active = false;
    stopped_ = true;
}

}  // namespace telvo::engine
