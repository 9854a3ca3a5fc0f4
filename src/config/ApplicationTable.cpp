#include "config/ApplicationTable.h"

#include <utility>

namespace telvo::config {

namespace {
// Static, because ProgramPath returns a reference that must outlive the call.
const std::string NoProgram;
}

const std::string& ApplicationTable::ProgramPath(remote::ButtonIndex button) const {
    return button < remote::ButtonCount ? paths_[button] : NoProgram;
}

void ApplicationTable::SetProgramPath(remote::ButtonIndex button, std::string path) {
    if (button >= remote::ButtonCount) return;
    paths_[button] = std::move(path);
    Changed();
}

void ApplicationTable::Clear() {
    for (std::string& path : paths_) path.clear();
    launchWhileProfile_ = false;
    Changed();
}

void ApplicationTable::SetLaunchWhileProfile(bool launch) {
    launchWhileProfile_ = launch;
    Changed();
}

std::string ProgramToLaunch(const ApplicationTable& table, bool profileIsCurrent, remote::ButtonIndex button) {
    if (profileIsCurrent && !table.LaunchWhileProfile()) return {};
    return table.ProgramPath(button);
}

}  // namespace telvo::config
