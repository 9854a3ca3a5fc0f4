// The activity log: what the program did with each press, and why, for the
// Activity window and the press display. The last ActivityCapacity events
// in memory (a ring, never written to disk), of a closed set: a press (where
// it came from, the button, the profile and how it was found, the outcome),
// the repeats of a hold that pressed nothing, a press dropped because
// MaxWaitingPresses waited, a key learned for a button. Keys of the
// keyboard appear only when taken as a remote's: the hook's decision never
// reaches the log for a key that passed.
//
// A slot of the ring is filled in place: its texts keep their capacity, so
// once the ring went round a press costs no allocation. Lines are made only
// when asked for (ActivityLine).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "remote/Buttons.h"
#include "remote/PressSource.h"

namespace telvo::engine {

inline constexpr std::size_t ActivityCapacity = 200;

// The local time of day, to the millisecond.
struct ClockTime {
    std::uint8_t Hour = 0;
    std::uint8_t Minute = 0;
    std::uint8_t Second = 0;
    std::uint16_t Millisecond = 0;
};

// The clock of the log's times. The Win32 adapter reads GetLocalTime.
class ClockPort {
public:
    virtual ~ClockPort() = default;
    virtual ClockTime Now() = 0;
};

enum class ActivityKind : std::uint8_t {
    Press,        // a press carried out (or found to do nothing)
    HoldRepeats,  // the repeats of one hold that pressed nothing, counted
    Dropped,      // a press dropped: MaxWaitingPresses were waiting
    Learned,      // a key learned for a button
};

// How the profile of a press was found.
enum class ProfileWay : std::uint8_t {
    None,       // no profile current
    ByCaption,  // the follow found its name in the caption of the window in front
    ByProgram,  // the follow found it by the program file of the window in front
    Chosen,     // chosen in the main window (or current since the start)
};

enum class PressOutcome : std::uint8_t {
    Typed,       // Detail: the sequence as the profile holds it
    Launched,    // Detail: the path
    NoAction,    // no sequence and no program
    LaunchOff,   // no sequence; a program, but EPAR is off while a profile is current
    NoButton,    // the code or key drives no button
};

struct ActivityEvent {
    ActivityKind Kind = ActivityKind::Press;
    ClockTime Time;
    remote::PressSource Source;
    remote::ButtonIndex Button = remote::NoButton;
    std::string Profile;  // the profile's name (empty for none)
    ProfileWay Way = ProfileWay::None;
    PressOutcome Outcome = PressOutcome::NoAction;
    std::string Detail;  // the sequence typed or the program launched
    int Count = 0;       // HoldRepeats: how many
};

// One line of the Activity window:
// "10:15:02.120  card 0x8E; Volume +; VLC, by caption; typed _VOLUP_".
std::string ActivityLine(const ActivityEvent& event);
// The few words of the press display: "Volume +: typed in VLC", "Power:
// started winmine.exe", "Blank: nothing to do in Notepad"; empty for an
// event that is no press of a button.
std::string ShortOutcomeText(const ActivityEvent& event);
// "hh:mm:ss.mmm".
std::string TimeText(const ClockTime& time);

class ActivityLog {
public:
    using Listener = std::function<void(const ActivityEvent&)>;
    using ListenerId = int;

    ActivityLog() = default;
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;

    // The clock of the times; without one every time is 00:00:00.000.
    void SetClock(ClockPort& clock) { clock_ = &clock; }

    // Adds an event of kind, stamped now, filled in place by fill (which gets
    // the slot with its texts emptied), then tells every listener. The oldest
    // event goes once ActivityCapacity are kept.
    template <class Fill>
    void Record(ActivityKind kind, Fill&& fill) {
        ActivityEvent& event = Take(kind);
        std::forward<Fill>(fill)(event);
        Tell(event);
    }

    // The events kept, oldest first: At(0) .. At(Size() - 1).
    std::size_t Size() const { return size_; }
    const ActivityEvent& At(std::size_t index) const { return ring_[(first_ + index) % ActivityCapacity]; }
    // Events recorded since the start, cleared ones too: a window that saw
    // Total() n knows that the last Total() - n events are new.
    std::uint64_t Total() const { return total_; }
    // Forgets every event kept (Total stays).
    void Clear() { size_ = 0; }

    // Tells listener of every new event, on this thread, until
    // RemoveListener(its id).
    ListenerId OnActivity(Listener listener);
    void RemoveListener(ListenerId id);

private:
    ActivityEvent& Take(ActivityKind kind);
    void Tell(const ActivityEvent& event);

    ClockPort* clock_ = nullptr;
    std::array<ActivityEvent, ActivityCapacity> ring_{};
    std::size_t first_ = 0;
    std::size_t size_ = 0;
    std::uint64_t total_ = 0;
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace telvo::engine
