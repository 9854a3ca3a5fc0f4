/*
 * Bounds-checks each button index, so a bad one reads as empty and its write is dropped, and picks
 * the program for a press.
 */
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
    if (button < remote::ButtonCount) paths_[button] = std::move(path);
}

std::string ProgramToLaunch(const ApplicationTable& table, bool profileIsCurrent, remote::ButtonIndex button) {
    if (profileIsCurrent && !table.LaunchWhileProfile) return {};
    return table.ProgramPath(button);
}

}  // namespace telvo::config
