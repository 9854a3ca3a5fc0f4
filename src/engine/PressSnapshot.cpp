#include "engine/PressSnapshot.h"

namespace telvo::engine {

PressSnapshot TakePressSnapshot(const config::ProfileList& profiles, const config::ApplicationTable& applications,
                                std::string_view lastCaption, std::string_view lastProgram) {
    PressSnapshot snapshot;
    for (const config::tKeyLayout* profile = profiles.FirstLayout(); profile; profile = profile->Next.get()) {
        if (profile == profiles.CurrentLayout()) snapshot.CurrentProfile = static_cast<int>(snapshot.Profiles.size());
        PressSnapshot::Profile& entry = snapshot.Profiles.emplace_back();
        entry.Name = profile->Name;
        for (int b = 0; b < remote::ButtonCount; ++b) entry.Sequences[static_cast<std::size_t>(b)] = !profile->Keys[b].empty();
    }
    for (int b = 0; b < remote::ButtonCount; ++b)
        snapshot.Programs[static_cast<std::size_t>(b)] = !applications.ProgramPath(static_cast<remote::ButtonIndex>(b)).empty();
    snapshot.LaunchWhileProfile = applications.LaunchWhileProfile();
    snapshot.ByProgram = profiles.HasProgramProfile();
    snapshot.LastCaption.assign(lastCaption);
    snapshot.LastProgram.assign(lastProgram);
    return snapshot;
}

}  // namespace telvo::engine
