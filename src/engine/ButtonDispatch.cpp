#include "engine/ButtonDispatch.h"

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
    const Press press{code, receiverMode, false};
    if (carryingOut_) {
        // Typing lets messages run, so a poll tick can land here in the middle
        // of a sequence: the press waits, never types inside it.
        Wait(press);
        return;
    }
    Run(press);
}

void ButtonDispatch::DispatchButtons(std::span<const remote::ButtonIndex> buttons) {
    if (stopped_ || buttons.empty()) return;
    const auto pressOf = [](remote::ButtonIndex button) { return Press{button, remote::ReceiverInterface::None, true}; };
    if (carryingOut_) {
        for (const remote::ButtonIndex button : buttons) Wait(pressOf(button));
        return;
    }
    // The later presses of one read wait behind the first before anything
    // that arrives while it is carried out, so they keep the server's order.
    for (const remote::ButtonIndex button : buttons.subspan(1)) Wait(pressOf(button));
    Run(pressOf(buttons.front()));
}

void ButtonDispatch::Wait(Press press) {
    if (waitingCount_ == MaxWaitingPresses) return;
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

void ButtonDispatch::CarryOut(Press press) {
    const std::uint8_t code = press.Code;
    const remote::ReceiverInterface receiverMode = press.ReceiverMode;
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
        profiles_.FollowCaption(LastCaption, LastProgram);
        if (OnFollowed) OnFollowed();
    }

    const remote::ButtonIndex button = press.IsButton                                         ? code
                                       : receiverMode == remote::ReceiverInterface::ReadyFlag ? remote::MapCodeReadyFlag(code)
                                       : receiverMode == remote::ReceiverInterface::Plain     ? remote::MapCodePlain(code)
                                                                                              : remote::NoButton;
    if (button >= remote::ButtonCount) return;

    const config::tKeyLayout* current = profiles_.CurrentLayout();
    if (current != nullptr && !current->Keys[button].empty()) {
        // The expansion is this press's own copy: while it is typed, messages
        // run, and a handler may change or delete the profile, or end the
        // program, which ends the typing too.
        keys::SendKeySequence(keyboard_, keys::ExpandKeyTokens(current->Keys[button]), stopped_);
        return;
    }

    const std::string path = config::ProgramToLaunch(applications_, current != nullptr, button);
    if (!path.empty()) desktop_.Launch(path, std::string(DirectoryPart(path)));
}

}  // namespace telvo::engine
