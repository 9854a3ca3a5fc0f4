#include "engine/ButtonDispatch.h"

#include <optional>
#include <string_view>

#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"

namespace telvo::engine {

ButtonDispatch::ButtonDispatch(config::ProfileList& profiles, const config::ApplicationTable& applications, DesktopPort& desktop,
                               keys::KeyboardPort& keyboard)
    : profiles_(profiles), applications_(applications), desktop_(desktop), keyboard_(keyboard) {}

void ButtonDispatch::Stop() {
    stopped_ = true;
    waitingCount_ = 0;
}

void ButtonDispatch::DispatchCode(std::uint8_t code, remote::ReceiverInterface receiverMode) {
    if (stopped_) return;
    const Press press{code, receiverMode, false, remote::PressSource::Card(code)};
    if (carryingOut_) {
        // Typing lets messages run, so a poll tick can land here in the middle
        // of a sequence: the press waits, never types inside it.
        Wait(press);
        return;
    }
    Run(press);
}

void ButtonDispatch::DispatchButtons(std::span<const remote::ButtonIndex> buttons,
                                     std::span<const remote::PressSource> sources) {
    if (stopped_ || buttons.empty()) return;
    const auto pressOf = [&](std::size_t i) {
        Press press{buttons[i], remote::ReceiverInterface::None, true, {}};
        if (i < sources.size()) press.Source = sources[i];
        return press;
    };
    if (carryingOut_) {
        for (std::size_t i = 0; i < buttons.size(); ++i) Wait(pressOf(i));
        return;
    }
    // The later presses of one read wait behind the first before anything
    // that arrives while it is carried out, so they keep the server's order.
    for (std::size_t i = 1; i < buttons.size(); ++i) Wait(pressOf(i));
    Run(pressOf(0));
}

void ButtonDispatch::ProfilesChanged() {
    if (profiles_.CurrentLayout() != followed_) followed_ = nullptr;
}

remote::ButtonIndex ButtonDispatch::ButtonOf(const Press& press) {
    if (press.IsButton) return press.Code;
    switch (press.ReceiverMode) {
    case remote::ReceiverInterface::ReadyFlag:
        return remote::MapCodeReadyFlag(press.Code);
    case remote::ReceiverInterface::Plain:
        return remote::MapCodePlain(press.Code);
    case remote::ReceiverInterface::None:
        break;
    }
    return remote::NoButton;
}

void ButtonDispatch::Report(const Press& press, remote::ButtonIndex button, PressOutcome outcome,
                            const config::tKeyLayout* current, const std::string& detail) {
    if (Activity == nullptr) return;
    Activity->Record(ActivityKind::Press, [&](ActivityEvent& event) {
        event.Source = press.Source;
        event.Button = button;
        event.Outcome = outcome;
        if (current != nullptr) {
            event.Profile.assign(current->Name);
            event.Way = current != followed_ ? ProfileWay::Chosen
                        : followedByProgram_ ? ProfileWay::ByProgram
                                             : ProfileWay::ByCaption;
        }
        event.Detail.assign(detail);
    });
}

void ButtonDispatch::Wait(Press press) {
    if (waitingCount_ == MaxWaitingPresses) {
        if (Activity != nullptr)
            Activity->Record(ActivityKind::Dropped, [&](ActivityEvent& event) {
                event.Source = press.Source;
                event.Button = ButtonOf(press);
            });
        return;
    }
    waiting_[(firstWaiting_ + waitingCount_) % MaxWaitingPresses] = press;
    ++waitingCount_;
}

void ButtonDispatch::Run(Press first) {
    // A press that throws takes the presses waiting for it along; the next
    // code starts afresh.
    struct Done {
        ButtonDispatch& dispatch;
        ~Done() {
            dispatch.carryingOut_ = false;
            dispatch.waitingCount_ = 0;
        }
    } done{*this};
    carryingOut_ = true;
    CarryOut(first);
    while (waitingCount_ > 0 && !stopped_) {
        const Press next = waiting_[firstWaiting_];
        firstWaiting_ = (firstWaiting_ + 1) % MaxWaitingPresses;
        --waitingCount_;
        CarryOut(next);
    }
}

void ButtonDispatch::CarryOut(const Press& press) {
    // The caption is read on every press, when it is carried out: the keys go
    // to the window in front then. The program file only while a profile is
    // named after one (the desktop keeps it per window). The profile search
    // and the refill of the grid run only when either changed since the last
    // follow.
    desktop_.ReadForegroundCaption(captionBuffer_);
    const std::string_view caption(captionBuffer_);
    const bool byProgram = profiles_.HasProgramProfile();
    const std::string_view program = byProgram ? desktop_.ForegroundProgram() : std::string_view();
    if ((caption != LastCaption || (byProgram && program != LastProgram)) && profiles_.FirstLayout() != nullptr) {
        LastCaption.assign(caption);
        LastProgram.assign(program);
        const std::optional<config::FoundProfile> found = profiles_.FollowCaption(LastCaption, LastProgram);
        followed_ = found ? found->Profile : nullptr;
        followedByProgram_ = found && found->How == config::ProfileFound::ByProgram;
        if (OnFollowed) OnFollowed();
    }

    static const std::string none;
    const remote::ButtonIndex button = ButtonOf(press);
    if (button >= remote::ButtonCount) {
        Report(press, remote::NoButton, PressOutcome::NoButton, nullptr, none);
        return;
    }

    const config::tKeyLayout* current = profiles_.CurrentLayout();
    if (current != nullptr && !current->Keys[button].empty()) {
        // Told before the typing, while the profile surely is there.
        Report(press, button, PressOutcome::Typed, current, current->Keys[button]);
        // The expansion is this press's own copy: while it is typed, messages
        // run, and a handler may change or delete the profile, or end the
        // program, which ends the typing too.
        keys::SendKeySequence(keyboard_, keys::ExpandKeyTokens(current->Keys[button]), stopped_);
        return;
    }

    const std::string path = config::ProgramToLaunch(applications_, current != nullptr, button);
    if (path.empty()) {
        const bool launchOff = current != nullptr && !applications_.ProgramPath(button).empty();
        Report(press, button, launchOff ? PressOutcome::LaunchOff : PressOutcome::NoAction, current, none);
        return;
    }
    Report(press, button, PressOutcome::Launched, current, path);
    desktop_.Launch(path, std::string(DirectoryPart(path)));
}

}  // namespace telvo::engine
