// The card's receiver: binding of the receiver library and the poll tick
// (Timer1, Button1Click): reads at most one receiver code per timer tick,
// drops invalid codes, filters key repeat (its hold state: LastCode,
// RepeatCounter) and hands every accepted code to the dispatch. AVER_Delay
// is resolved with the others but never called: the library's description
// names it, the poll has no use for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remote/Receiver.h"
#include "remote/ReceiverPort.h"

namespace telvo::remote {

// Which of the library's two interfaces the poll uses. Its own type, so that
// a receiver code and an interface cannot be swapped at a call.
enum class ReceiverInterface : std::uint8_t {
    None = 0,       // library missing or unusable: the timer stays off
    ReadyFlag = 1,  // AVER_IsRemoteDataReady + AVER_GetRemoteData + AVER_SetRemoteFlag
    Plain = 2,      // AVER_GetRemoteData alone, called on every tick
};

inline constexpr const char* ReceiverLibraryName = "avertv32.dll";
inline constexpr const char* ReadyFlagCaption = "Telvo Remote";
inline constexpr const char* PlainCaption = "AVerMedia remote control";
inline constexpr const char* ConnectFailedCaption = "Telvo Remote: connect failed!";

// The timer's interval before the user ever changes the repeat count.
inline constexpr int StartPollInterval = 100;
inline constexpr int MinRepeatCount = 1;
inline constexpr int MaxRepeatCount = 20;
// Milliseconds between ticks for a repeat count: 1000 div n, n held in 1..20.
int PollIntervalForCount(int repeatCount);

class ReceiverPoll final : public Receiver {
public:
    // Called once for every accepted code, with its low byte and ReceiverMode.
    using DispatchFn = std::function<void(std::uint8_t code, ReceiverInterface receiverMode)>;

    ReceiverPoll(ReceiverLibraryPort& library, DispatchFn dispatch);

    // Loads the library, chooses the interface by the entry points it exports
    // and returns the main window's caption for the outcome.
    const char* BindReceiver();
    bool TimerEnabled() const { return ReceiverMode != ReceiverInterface::None; }

    // Receiver: found or not; the tray tip says nothing of the card.
    std::string StateLine() const override;
    std::string TipText() const override { return {}; }

    // One poll tick. disableRepeat is the live state of "Disable key-repeat".
    void Button1Click(bool disableRepeat);

    // A hold of the ready-flag interface ended (an idle tick, another code)
    // after repeats that pressed nothing: its code and their count.
    std::function<void(std::uint8_t code, ReceiverInterface receiverMode, int repeats)> OnHoldRepeats;

    ReceiverInterface ReceiverMode = ReceiverInterface::None;
    std::uint8_t LastCode = 0;
    std::uint8_t RepeatCounter = 0;  // repeats swallowed since the last idle tick, 0..3

private:
    void Accept(std::uint32_t code);
    void EndHold();

    ReceiverLibraryPort& library_;
    DispatchFn dispatch_;
    int unpressed_ = 0;  // repeats of the hold that pressed nothing
};

}  // namespace telvo::remote
