// A LIRC server's lines as button presses: bytes in, presses out. LircServer
// owns one, feeds it every read of the socket and hands the presses it
// returns to the dispatch, the same way as the card's.
//
// Holding a button follows the card's rule, counted in lines instead of poll
// ticks:
// - a line with count 0 starts a new hold, even of the same button, and is a
//   press;
// - the next three lines of the hold press nothing; from its fifth line on, a
//   line is a press when at least 1000 div RepeatCount ms have passed since
//   the hold's last press (so "Repeat count/s" paces the repeats as it paces
//   the card's poll); with DisableRepeat only count 0 presses;
// - a release line (the held button's name with a release suffix) ends the
//   hold and presses nothing;
// - a line with a count above 0 that does not continue the hold (none, or
//   another button or remote: the connection began in the middle of a hold)
//   starts a hold as its first line, without a press, and its start counts as
//   its last press for the pace;
// - a signal that drives no button presses nothing, but takes part in holds
//   all the same (its count 0 ends the hold before it).
//
// Learning (the Receiver window): StartLearning makes the next count 0 a
// learned key instead of a press (TakeLearnedKey). Until then no line
// presses. The rest of the learned key's hold presses nothing, up to its
// release, a count 0 of another key, or a count 0 of the same key after a
// pause of more than LircLearnedHoldGapMs (pressed again: a press as usual).
// Within that gap a count 0 of the same key belongs to the hold (remotes
// that send count 0 for every frame of a held button).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/Buttons.h"
#include "remote/LircBindings.h"
#include "remote/LircProtocol.h"
#include "remote/PressSource.h"

namespace telvo::remote {

// Lines of a hold that press nothing after its count 0 line.
inline constexpr int LircSwallowedRepeats = 3;
inline constexpr std::uint64_t LircLearnedHoldGapMs = 500;

// The live repeat settings of the main window, passed with every read.
struct RepeatRule {
    int RepeatCount = 10;        // "Repeat count/s", held in 1..20
    bool DisableRepeat = false;  // "Disable key-repeat"
};

// A key of a remote as the server names it.
struct LircKey {
    std::string Button;
    std::string Remote;
    friend bool operator==(const LircKey&, const LircKey&) = default;
};

// The last well-formed line, for a status display.
struct LircLastSignal {
    std::uint64_t Code = 0;
    std::uint32_t Count = 0;
    std::string Button;  // without its release suffix when Release
    std::string Remote;
    bool Release = false;
    LircMatch Drives;  // the button the key drives, by the bindings in force
};

enum class LircLearning : std::uint8_t {
    Off,
    WaitingForKey,     // the next count 0 is learned
    HoldingLearnedKey  // the learned key's hold goes on and presses nothing
};

// What a read tells the activity log besides its presses: where each press
// came from (one per press, in order), the holds that ended with repeats
// that pressed nothing, and the keys pressed that drive no button.
struct LircReadNotes {
    struct HoldEnd {
        PressSource Source;
        ButtonIndex Button = NoButton;
        int Repeats = 0;
    };
    std::vector<PressSource> Sources;
    std::vector<HoldEnd> HoldEnds;
    std::vector<PressSource> Unbound;  // new presses of keys that drive no button
};

class LircReceiver {
public:
    LircReceiver();

    // Takes the next bytes read from the server, arrived at nowMs (a
    // monotonic clock in milliseconds), and appends the presses of the lines
    // they complete to `presses`, in order. It calls nothing of the caller's,
    // so it is never entered again while it works; the caller dispatches the
    // presses afterwards. Each line presses at most one button, so there are
    // at most as many presses as LF bytes in `bytes`, and the work is linear
    // in its size: the caller bounds a call by the size of its reads (a few
    // dozen lines' worth keeps a flood from starving the window). Every line
    // of one call has the call's time. Nothing is allocated per line (the
    // last signal's names once, a learned key, and `presses` as it grows).
    // With notes, also where each press came from and the holds that ended.
    void Receive(std::string_view bytes, std::uint64_t nowMs, RepeatRule rule, std::vector<ButtonIndex>& presses,
                 LircReadNotes* notes = nullptr);

    // The connection was lost or renewed: the unfinished line, an open
    // packet and the hold are dropped, and learning ends (the key it waited
    // for would have come on that connection). The last signal stays.
    void Reset();

    // Replaces the bindings; the hold in progress and the last signal are
    // looked up again with them.
    void SetBindings(LircBindings bindings);
    const LircBindings& Bindings() const { return bindings_; }

    // The last well-formed line (none before the first), and how many there
    // were so far (a new one changes the count).
    const std::optional<LircLastSignal>& LastSignal() const { return last_; }
    std::uint64_t Signals() const { return signals_; }

    void StartLearning();
    // Stops waiting for a key (Escape, "Cancel learning"); the hold of a key
    // learned already still presses nothing to its end.
    void CancelLearning();
    LircLearning Learning() const;
    // The key learned since the last call, once.
    std::optional<LircKey> TakeLearnedKey();

    // Bytes of an unfinished line held (bounded by LircLineReader).
    std::size_t BufferedBytes() const { return reader_.BufferedBytes(); }

private:
    struct Hold {
        bool Active = false;
        std::string Button;
        std::string Remote;
        LircMatch Drives;
        int Lines = 0;  // lines of the hold so far, counted up to the first that may repeat
        std::uint64_t LastPressMs = 0;
        std::uint64_t LastLineMs = 0;
        bool Learned = false;  // the learned key's hold: presses nothing
        int Unpressed = 0;     // lines after its first that pressed nothing
    };

    void HandleSignal(const LircSignal& signal, std::uint64_t nowMs, RepeatRule rule, std::vector<ButtonIndex>& presses,
                      LircReadNotes* notes);
    void Press(std::vector<ButtonIndex>& presses, LircReadNotes* notes) const;
    // The hold ends: its repeats that pressed nothing go into notes.
    void EndHold(LircReadNotes* notes);
    bool Holds(std::string_view button, std::string_view remote) const;
    void StartHold(const LircSignal& signal, std::uint64_t nowMs);
    void Remember(const LircSignal& signal, std::string_view button, bool release, LircMatch drives);

    LircLineReader reader_;
    LircBindings bindings_;
    Hold hold_;
    std::optional<LircLastSignal> last_;
    std::uint64_t signals_ = 0;
    bool waitingToLearn_ = false;
    std::optional<LircKey> learned_;
};

}  // namespace telvo::remote
