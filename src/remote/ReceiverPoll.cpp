#include "remote/ReceiverPoll.h"

#include <algorithm>
#include <utility>

namespace telvo::remote {

namespace {
constexpr std::uint8_t RepeatDelayTicks = 3;  // repeats swallowed before a held button repeats
}

int PollIntervalForCount(int repeatCount) {
    return 1000 / std::clamp(repeatCount, MinRepeatCount, MaxRepeatCount);
}

ReceiverPoll::ReceiverPoll(ReceiverLibraryPort& library, DispatchFn dispatch)
    : library_(library), dispatch_(std::move(dispatch)) {}

const char* ReceiverPoll::BindReceiver() {
    ReceiverMode = ReceiverInterface::None;
    if (!library_.LoadReceiverLibrary(ReceiverLibraryName)) return ConnectFailedCaption;

    const ReceiverEntryPoints found = library_.Resolved();
    if (found.IsRemoteDataReady && found.GetRemoteData && found.SetRemoteFlag) {
        ReceiverMode = ReceiverInterface::ReadyFlag;
        library_.SetRemoteFlag(0);
        return ReadyFlagCaption;
    }
    if (found.GetRemoteData) {
        ReceiverMode = ReceiverInterface::Plain;
        return PlainCaption;
    }
    return ConnectFailedCaption;
}

void ReceiverPoll::Button1Click(bool disableRepeat) {
    switch (ReceiverMode) {
    case ReceiverInterface::ReadyFlag: {
        if (library_.IsRemoteDataReady() != 1) break;  // idle
        library_.SetRemoteFlag(1);
        const auto v = static_cast<std::uint32_t>(library_.GetRemoteData());
        library_.SetRemoteFlag((v >> 6) & 1u);
        const std::uint32_t code = v & 0xBFu;  // bit 6 and everything above bit 7 cleared
        if ((code & 0x80u) == 0) return;       // not a valid code: no state changes
        if (disableRepeat && code == LastCode) {
            ++unpressed_;
            return;
        }
        Accept(code);
        return;
    }
    case ReceiverInterface::Plain: {
        const auto v = static_cast<std::uint32_t>(library_.GetRemoteData());
        if (v == LastCode) return;  // compared whole: a held button counts once
        Accept(v);
        return;
    }
    case ReceiverInterface::None:
        break;
    }
    EndHold();
    LastCode = 0;
    RepeatCounter = 0;
}

void ReceiverPoll::EndHold() {
    const int repeats = std::exchange(unpressed_, 0);
    if (repeats > 0 && LastCode != 0 && OnHoldRepeats) OnHoldRepeats(LastCode, ReceiverMode, repeats);
}

void ReceiverPoll::Accept(std::uint32_t code) {
    if (code == LastCode && RepeatCounter < RepeatDelayTicks) {
        ++RepeatCounter;
        if (ReceiverMode == ReceiverInterface::ReadyFlag) ++unpressed_;
        return;
    }
    if (code != LastCode) EndHold();
    LastCode = static_cast<std::uint8_t>(code);
    // The dispatch may run nested ticks of its own while it types; it gets the
    // values of this tick, not members that a nested tick may change.
    const ReceiverInterface mode = ReceiverMode;
    if (dispatch_) dispatch_(LastCode, mode);
}

std::string ReceiverPoll::StateLine() const {
    switch (ReceiverMode) {
    case ReceiverInterface::ReadyFlag:
        return "Card's receiver: found";
    case ReceiverInterface::Plain:
        return "Card's receiver: found (plain interface)";
    case ReceiverInterface::None:
        break;
    }
    return "Card's receiver: not found";
}

}  // namespace telvo::remote
