// The application table: one program path per remote button and the
// launch-while-profile flag. The Run application dialog presents it; every
// edit there lands here at once.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "remote/Buttons.h"

namespace telvo::config {

class ApplicationTable {
public:
    // The path of a button; the empty text for no program or a button index
    // of 35 or more.
    const std::string& ProgramPath(remote::ButtonIndex button) const;
    void SetProgramPath(remote::ButtonIndex button, std::string path);

    // "Enable, if profile application is running" (EPAR): when set, a button
    // for which the current profile has no key sequence launches its program.
    bool LaunchWhileProfile() const { return launchWhileProfile_; }
    void SetLaunchWhileProfile(bool launch);
    // No program for any button, the flag off.
    void Clear();

    // Called after every change of a path or of the flag.
    std::function<void()> OnChanged;

private:
    void Changed() const {
        if (OnChanged) OnChanged();
    }

    std::array<std::string, remote::ButtonCount> paths_;
    bool launchWhileProfile_ = false;
};

// The program a press of button should launch, or the empty text for none.
// Called only for a press that types no key sequence: no profile is current,
// or the current profile has no sequence for the button.
std::string ProgramToLaunch(const ApplicationTable& table, bool profileIsCurrent, remote::ButtonIndex button);

}  // namespace telvo::config
