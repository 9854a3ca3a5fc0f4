// The program with fake ports, started in the test process: the windows
// tests' way to run TelvoRemote whole, its receiver, keyboard, desktop,
// settings file and LIRC connection all fakes the test reads and drives.
#pragma once

#include <memory>
#include <string>

#include "UserDriver.h"
#include "app/TelvoRemote.h"
#include "config/Settings.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"
#include "support/FakeReceiverLibrary.h"
#include "support/FakeSettingsFile.h"
#include "support/Waits.h"

struct ProgramRig {
    static inline const std::string Folder = "C:\\Telvo\\";

    FakeReceiverLibrary receiver;
    FakeKeyboard keyboard;
    FakeDesktop desktop;
    FakeSettingsFile files;
    FakeLircConnection lirc;
    std::unique_ptr<telvo::app::TelvoRemote> program;

    // remote.ini holding settings (none for null); the card's library loads
    // or not.
    explicit ProgramRig(const char* settings = nullptr, bool receiverLoads = true) {
        receiver.Loads = receiverLoads;
        if (settings) files.Files[telvo::config::SettingsPath(Folder)] = settings;
    }
    ~ProgramRig() {
        program.reset();
        // A program that ended left its quit message to the test's thread.
        TakeQuitMessage();
    }
    telvo::ui::TForm1& Start() {
        program = std::make_unique<telvo::app::TelvoRemote>(
            telvo::engine::EnginePorts{receiver, keyboard, desktop, files, lirc, Folder});
        return program->Form1;
    }
    telvo::ui::TForm1& Form1() { return program->Form1; }
    telvo::engine::RemoteEngine& Engine() { return program->Engine; }
    // Whether the program was told to end (asked, on the windows' thread).
    bool Ended(const User& user) { return user.Ui().Get<bool>([this] { return program->Loop.QuitAsked(); }); }
    int Polls() const {
        int polls = 0;
        for (const std::string& call : receiver.Calls) polls += call == "Ready";
        return polls;
    }
    std::string Saved() { return files.Files[telvo::config::SettingsPath(Folder)]; }
};
