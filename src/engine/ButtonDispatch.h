// The dispatch: what one accepted receiver code does. It follows the
// foreground window to its profile, maps the code to a button and types the
// current profile's key sequence for it, or launches the button's program.
#pragma once

#include <cstdint>
#include <string>

#include "config/ApplicationTable.h"
#include "config/ProfileList.h"
#include "keys/KeyboardPort.h"
#include "remote/DesktopPort.h"
#include "remote/ReceiverPoll.h"

class ButtonDispatch {
public:
    ButtonDispatch(ProfileList& profiles, const ApplicationTable& applications, DesktopPort& desktop,
                   KeyboardPort& keyboard);

    // One accepted code (only its low byte counts) in the interface that
    // reported it.
    void DispatchCode(std::uint8_t code, ReceiverInterface receiverMode);

    // The caption that the last profile follow saw; empty at start.
    std::string LastCaption;

private:
    ProfileList& profiles_;
    const ApplicationTable& applications_;
    DesktopPort& desktop_;
    KeyboardPort& keyboard_;
    char captionBuffer_[CaptionBufferSize] = {};
};
