#include "config/ApplicationTable.h"

#include <utility>

namespace {
const std::string NoProgram;
}

const std::string& ApplicationTable::ProgramPath(ButtonIndex button) const {
    return button < ButtonCount ? paths_[button] : NoProgram;
}

void ApplicationTable::SetProgramPath(ButtonIndex button, std::string path) {
    if (button < ButtonCount) paths_[button] = std::move(path);
}

std::string ProgramToLaunch(const ApplicationTable& table, bool profileIsCurrent, ButtonIndex button) {
    if (profileIsCurrent && !table.LaunchWhileProfile) return {};
    return table.ProgramPath(button);
}
