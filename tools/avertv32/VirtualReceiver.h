// The receiver behind the virtual remote: reports the button that the user
// holds with the mouse, in the codes of the interface the library presents.
#pragma once

#include <cstdint>

#include "remote/Buttons.h"

using namespace telvo::remote;

class VirtualReceiver {
public:
    // What the plain interface reports while no button is held: a value that
    // names no button, so that pressing the same button again counts anew.
    static constexpr std::int32_t PlainIdleValue = 0xFF;
    // Bit 6 of a ready-flag value changes with every new press.
    static constexpr std::int32_t ToggleBit = 0x40;

    explicit VirtualReceiver(bool plainCodes) : plainCodes_(plainCodes) {}

    bool PlainCodes() const { return plainCodes_; }
    // The plain interface has no code for five buttons; they cannot be pressed.
    bool CanPress(ButtonIndex button) const;

    // The mouse went down on a button.
    void Press(ButtonIndex button);
    // The mouse went up or left the button.
    void Release();

    ButtonIndex Held() const { return held_; }
    // A code is waiting: a button is held, or a press shorter than a poll has
    // not been read yet.
    bool HasCode() const { return held_ != NoButton || unread_ != NoButton; }

    // 1 while a code is waiting, else 0.
    std::int32_t IsRemoteDataReady() const { return HasCode() ? 1 : 0; }
    // The waiting code, which counts as read. With none waiting: the last
    // value again (ready-flag), or PlainIdleValue (plain).
    std::int32_t GetRemoteData();

private:
    std::int32_t CodeOf(ButtonIndex button) const;

    bool plainCodes_;
    ButtonIndex held_ = NoButton;
    ButtonIndex unread_ = NoButton;
    ButtonIndex last_ = NoButton;
    std::int32_t toggle_ = 0;
};
