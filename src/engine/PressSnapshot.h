// What a press would do, as a read-only copy for another thread: the
// profiles' names in list order, which buttons have a sequence in each,
// which buttons have a program, EPAR, the current profile, whether a profile
// is named after a program file, and the caption and program of the last
// profile follow. The engine makes a new one after
// every change and swaps it in whole; a reader takes the pointer and reads
// its copy for as long as it likes, never the engine's own state.
#pragma once

#include <bitset>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/ApplicationTable.h"
#include "config/ProfileList.h"
#include "remote/Buttons.h"

namespace telvo::engine {

using ButtonSet = std::bitset<remote::ButtonCount>;

struct PressSnapshot {
    struct Profile {
        std::string Name;
        ButtonSet Sequences;  // the buttons whose sequence is not empty
    };
    std::vector<Profile> Profiles;
    ButtonSet Programs;  // the buttons with a program path
    bool LaunchWhileProfile = false;
    int CurrentProfile = -1;  // its place in Profiles, -1 for none
    bool ByProgram = false;   // ProfileList::HasProgramProfile
    std::string LastCaption;  // ButtonDispatch::LastCaption
    std::string LastProgram;  // ButtonDispatch::LastProgram
};

PressSnapshot TakePressSnapshot(const config::ProfileList& profiles, const config::ApplicationTable& applications,
                                std::string_view lastCaption = {}, std::string_view lastProgram = {});

// The snapshot in force. Publish and Current may be called on any thread;
// the lock is held only to copy or swap the pointer.
class PressSnapshotSlot {
public:
    PressSnapshotSlot() : current_(std::make_shared<const PressSnapshot>()) {}

    // The old snapshot is freed outside the lock, once no reader holds it.
    void Publish(std::shared_ptr<const PressSnapshot> snapshot) {
        const std::lock_guard<std::mutex> lock(mutex_);
        current_.swap(snapshot);
    }
    std::shared_ptr<const PressSnapshot> Current() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const PressSnapshot> current_;
};

}  // namespace telvo::engine
