// A LIRC connection that records every call ("Open [::1]:8765", "Close",
// "Wake 2000", "CancelWake") and whose clock the test sets; the test plays
// the server by calling the events itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/LircConnectionPort.h"

using namespace telvo::remote;

class FakeLircConnection : public LircConnectionPort {
public:
    std::vector<std::string> Calls;
    std::uint64_t Now = 1000;
    LircConnectionEvents* Events = nullptr;

    void SetEvents(LircConnectionEvents& events) override { Events = &events; }
    void Open(const LircServerAddress& address) override { Calls.push_back("Open " + FormatLircServerAddress(address)); }
    void Close() override { Calls.push_back("Close"); }
    void WakeAfter(std::uint32_t milliseconds) override { Calls.push_back("Wake " + std::to_string(milliseconds)); }
    void CancelWake() override { Calls.push_back("CancelWake"); }
    std::uint64_t NowMs() override { return Now; }
};
