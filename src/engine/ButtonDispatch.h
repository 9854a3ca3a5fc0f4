// The dispatch: what one accepted receiver code does. It follows the
// foreground window to its profile, maps the code to a button and types the
// current profile's key sequence for it, or launches the button's program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "config/ApplicationTable.h"
#include "config/ProfileList.h"
#include "engine/Activity.h"
#include "keys/KeyboardPort.h"
#include "engine/DesktopPort.h"
#include "remote/PressSource.h"
#include "remote/ReceiverPoll.h"

namespace telvo::engine {

class ButtonDispatch {
public:
    ButtonDispatch(config::ProfileList& profiles, const config::ApplicationTable& applications, DesktopPort& desktop,
                   keys::KeyboardPort& keyboard);

    // One accepted code (only its low byte counts) in the interface that
    // reported it. A code that arrives while an earlier press is being carried
    // out (from a poll tick that runs while its keys are typed) waits and is
    // carried out after it, in order; at most MaxWaitingPresses wait, and
    // codes beyond them are dropped.
    void DispatchCode(std::uint8_t code, remote::ReceiverInterface receiverMode);
    // The presses of one read of a LIRC server (or a key taken), mapped to
    // buttons already, in order: carried out as codes are, the later ones
    // waiting behind the first (within the same MaxWaitingPresses). sources
    // says where each came from, for the activity log (the same length as
    // buttons, or empty for a source without a name).
    void DispatchButtons(std::span<const remote::ButtonIndex> buttons,
                         std::span<const remote::PressSource> sources = {});

    static constexpr std::size_t MaxWaitingPresses = 8;

    // The program is ending: presses that wait are dropped, and no press is
    // carried out any more. The sequence being typed, if any, ends at its
    // next step, its held modifiers released.
    void Stop();

    // The caption that the last profile follow saw; empty at start.
    std::string LastCaption;
    // The program file in front at the last profile follow, read only while
    // a profile names a program file; empty at start.
    std::string LastProgram;
    // Called after every profile follow (a press in a window whose caption
    // differs from LastCaption, or, while a profile names a program file,
    // whose program differs from LastProgram), never for a press in the same
    // window.
    std::function<void()> OnFollowed;
    // Where every press, its outcome and every press dropped is told; none
    // for no log.
    ActivityLog* Activity = nullptr;
    // The profile list changed (a profile chosen, added, deleted): a current
    // profile other than the one the last follow found was chosen in the
    // main window.
    void ProfilesChanged();

private:
    struct Press {
        std::uint8_t Code;  // a receiver code, or the button itself
        remote::ReceiverInterface ReceiverMode;
        bool IsButton;
        remote::PressSource Source;
    };

    static remote::ButtonIndex ButtonOf(const Press& press);
    // Tells the log what press did (nothing when there is no log).
    void Report(const Press& press, remote::ButtonIndex button, PressOutcome outcome, const config::tKeyLayout* current,
                const std::string& detail);

    // Queues a press behind those waiting; dropped when MaxWaitingPresses wait.
    void Wait(Press press);
    // Carries out first, then every press that waits, in order.
    void Run(Press first);

    // What one press does: caption read, profile follow, typing or launch.
    void CarryOut(const Press& press);

    // Presses waiting for the one being carried out, oldest first, in a ring.
    std::array<Press, MaxWaitingPresses> waiting_{};
    std::size_t firstWaiting_ = 0;
    std::size_t waitingCount_ = 0;
    bool carryingOut_ = false;
    bool stopped_ = false;

    config::ProfileList& profiles_;
    const config::ApplicationTable& applications_;
    DesktopPort& desktop_;
    keys::KeyboardPort& keyboard_;
    char captionBuffer_[CaptionBufferSize] = {};
    // The profile the last follow made current (none when it found none, or
    // the user chose another since).
    const config::tKeyLayout* followed_ = nullptr;
    bool followedByProgram_ = false;  // it matched the program file, not the caption
};

}  // namespace telvo::engine
