#include "engine/ButtonDispatch.h"

#include <string_view>

#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"

namespace telvo::engine {

ButtonDispatch::ButtonDispatch(config::ProfileList& profiles, const config::ApplicationTable& applications, remote::DesktopPort& desktop,
                               keys::KeyboardPort& keyboard)
    : profiles_(profiles), applications_(applications), desktop_(desktop), keyboard_(keyboard) {}

void ButtonDispatch::Stop() {
    stopped_ = true;
    waitingCount_ = 0;
}

void ButtonDispatch::DispatchCode(std::uint8_t code, remote::ReceiverInterface receiverMode) {
    if (stopped_) return;
    if (carryingOut_) {
        // Typing lets messages run, so a poll tick can land here in the middle
        // of a sequence: the press waits, never types inside it.
        if (waitingCount_ < MaxWaitingPresses) {
            waiting_[(firstWaiting_ + waitingCount_) % MaxWaitingPresses] = Press{code, receiverMode};
            ++waitingCount_;
        }
        return;
    }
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
    CarryOut(Press{code, receiverMode});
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
    // to the window in front then. The profile search and the refill of the
    // grid run only when it changed since the last follow.
    desktop_.ReadForegroundCaption(captionBuffer_);
    const std::string_view caption(captionBuffer_);
    if (caption != LastCaption && profiles_.FirstLayout() != nullptr) {
        LastCaption.assign(caption);
        profiles_.FollowCaption(LastCaption);
    }

    const remote::ButtonIndex button = receiverMode == remote::ReceiverInterface::ReadyFlag ? remote::MapCodeReadyFlag(code)
                               : receiverMode == remote::ReceiverInterface::Plain   ? remote::MapCodePlain(code)
                                                                            : remote::NoButton;
    if (button >= remote::ButtonCount) return;

    const config::tKeyLayout* current = profiles_.CurrentLayout();
    if (current != nullptr && !current->Keys[button].empty()) {
        // The expansion is this press's own copy: while it is typed, messages
        // run, and a handler may change or delete the profile.
        keys::SendKeySequence(keyboard_, keys::ExpandKeyTokens(current->Keys[button]));
        return;
    }

    const std::string path = config::ProgramToLaunch(applications_, current != nullptr, button);
    if (!path.empty()) desktop_.Launch(path, std::string(remote::DirectoryPart(path)));
}

}  // namespace telvo::engine
