// Port to the connection with a LIRC server (lircd --listen, WinLIRC): TCP,
// one text line per decoded signal. The Win32 adapter loads Winsock only
// when a connection is first opened, resolves the host name off the UI
// thread, tries every address it gives in turn with a connect timeout, keeps
// the connection alive with TCP keep-alive, and reports everything as events
// on the UI thread, from its message loop: never from inside a call of this
// port, and never for a connection that was closed or replaced since.
#pragma once

#include <cstdint>
#include <string_view>

#include "remote/LircAddress.h"

namespace telvo::remote {

class LircConnectionEvents {
public:
    // A connection stands (after Open).
    virtual void LircConnected() = 0;
    // No address of the host could be reached (or the name gave none), or a
    // connection that stood was lost or closed by the server. The port holds
    // no connection afterwards.
    virtual void LircFailed() = 0;
    // Bytes the server sent, in order; each call a bounded chunk (a few
    // dozen lines' worth at most). During a flood the port leaves the
    // thread's timers, paints and input their turn between chunks.
    virtual void LircReceived(std::string_view bytes) = 0;
    // The wake-up asked for with WakeAfter.
    virtual void LircWake() = 0;
    // The PC resumed from sleep: a connection that stood may be gone.
    virtual void LircResumed() = 0;

protected:
    ~LircConnectionEvents() = default;
};

class LircConnectionPort {
public:
    virtual ~LircConnectionPort() = default;

    // Where the events go, from now on (set once, before Open).
    virtual void SetEvents(LircConnectionEvents& events) = 0;
    // Starts connecting to address; a connection or attempt before is
    // closed first, and its events are never delivered.
    virtual void Open(const LircServerAddress& address) = 0;
    // Closes the connection or attempt, if any; no event of it follows.
    virtual void Close() = 0;
    // One LircWake after this many milliseconds, replacing one asked for
    // before; CancelWake drops it.
    virtual void WakeAfter(std::uint32_t milliseconds) = 0;
    virtual void CancelWake() = 0;
    // A monotonic clock in milliseconds (the times of the hold rule).
    virtual std::uint64_t NowMs() = 0;
};

}  // namespace telvo::remote
