/*
 * Turns presses into interface codes: Press records the button as held and unread, and
 * GetRemoteData prefers the held one, then the unread one.
 */
#include "VirtualReceiver.h"

using namespace telvo::remote;

bool VirtualReceiver::CanPress(ButtonIndex button) const {
    if (button >= ButtonCount) return false;
    return !plainCodes_ || ButtonCatalogue[button].PlainCode >= 0;
}

void VirtualReceiver::Press(ButtonIndex button) {
    if (!CanPress(button)) return;
    held_ = button;
    // Kept until read, so that a click shorter than the poll interval still
    // reaches the program once.
    unread_ = button;
    toggle_ ^= ToggleBit;
}

void VirtualReceiver::Release() { held_ = NoButton; }

std::int32_t VirtualReceiver::GetRemoteData() {
    const ButtonIndex button = held_ != NoButton ? held_ : unread_;
    // Cleared even while held, so a release after a read leaves nothing waiting.
    unread_ = NoButton;
    if (button != NoButton) {
        last_ = button;
        return CodeOf(button);
    }
    if (plainCodes_) return PlainIdleValue;
    // Press alone changes toggle_, so this repeats the last value exactly.
    return last_ != NoButton ? CodeOf(last_) : 0;
}

std::int32_t VirtualReceiver::CodeOf(ButtonIndex button) const {
    if (plainCodes_) return ButtonCatalogue[button].PlainCode;
    return ButtonCatalogue[button].ReadyFlagCode | toggle_;
}
