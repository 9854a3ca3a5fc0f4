// The program without its windows: the start-up order, presses carried out
// from the poll, the table that the Run application dialog edits, and the
// saves of every way out, failed ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/ReceiverSetup.h"
#include "engine/RemoteEngine.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"
#include "support/FakeProfileView.h"
#include "support/FakeReceiverLibrary.h"
#include "support/FakeSettingsFile.h"

using namespace telvo::keys;
using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;

namespace {

const std::string Folder = "C:\\Telvo\\";
const std::string Path = Folder + "remote.ini";

// Two profiles, repeat count 4, key-repeat disabled, a program for "1".
const char* const TwoProfiles =
    "[Common]\r\nPrograms=2\r\nDisableRepeat=1\r\nRepeatCount=4\r\n\r\n"
    "[Applications]\r\nEPAR=1\r\n3=C:\\Apps\\player.exe\r\n\r\n"
    "[Prog0]\r\nProgname=Editor\r\n0=e0\r\n3=e3\r\n\r\n"
    "[Prog1]\r\nProgname=Player\r\n0=p0\r\n34=p34\r\n\r\n";

constexpr std::int32_t ButtonOneReady = 0x98, TvFmReady = 0xA3;

// A settings file whose reads land in the receiver's call list, so that one
// list shows the order of the two.
class OrderedSettingsFile : public FakeSettingsFile {
public:
    explicit OrderedSettingsFile(std::vector<std::string>& calls) : calls_(calls) {}
    FileRead ReadWholeFile(const std::string& path) override {
        calls_.push_back("Read " + path);
        return FakeSettingsFile::ReadWholeFile(path);
    }

private:
    std::vector<std::string>& calls_;
};

class EngineTest : public ::testing::Test {
protected:
    FakeReceiverLibrary receiver;
    FakeKeyboard keyboard;
    FakeDesktop desktop;
    OrderedSettingsFile files{receiver.Calls};
    FakeLircConnection lirc;
    FakeProfileView view;
    RemoteEngine engine{EnginePorts{receiver, keyboard, desktop, files, lirc, Folder}};
    // The Receiver window's edit.
    ReceiverSetup setup{engine.Lirc(), engine.Keys(), engine.Hid()};

    // The main window shown from the start.
    EngineTest() { engine.Profiles().AttachView(view); }

    // The letters and digits typed so far.
    std::string Typed() const { return keyboard.PressedLettersAndDigits(); }
    // One press of a ready-flag code, then the tick that finds the button
    // released.
    void Press(std::int32_t code) {
        receiver.Readings.push_back({1, code});
        engine.Tick();
        engine.Tick();
    }
    std::string Saved() const { return files.Files.at(Path); }
};

TEST_F(EngineTest, StartBindsTheReceiverThenReadsTheSettingsOnce) {
    files.Files[Path] = TwoProfiles;
    const StartState start = engine.Start();

    EXPECT_EQ(receiver.Calls, (std::vector<std::string>{"Load avertv32.dll", "Flag 0", "Read " + Path}));
    EXPECT_STREQ(start.Caption, "Telvo Remote");
    EXPECT_TRUE(start.PollEnabled);
    EXPECT_EQ(engine.Repeat(), (RepeatSettings{4, true}));
    EXPECT_EQ(engine.ReceiverMode(), ReceiverInterface::ReadyFlag);

    // The list, the table and the view all come from that one reading.
    EXPECT_EQ(view.Entries, (std::vector<std::string>{"Editor", "Player"}));
    EXPECT_EQ(view.Selected, 0);
    EXPECT_EQ(view.Column[3], "e3");
    ASSERT_NE(engine.Profiles().CurrentLayout(), nullptr);
    EXPECT_EQ(engine.Profiles().CurrentLayout()->Name, "Editor");
    EXPECT_EQ(engine.Applications().ProgramPath(3), "C:\\Apps\\player.exe");
    EXPECT_TRUE(engine.Applications().LaunchWhileProfile());
}

TEST_F(EngineTest, WithoutAReceiverEverythingElseStarts) {
    receiver.Loads = false;
    files.Files[Path] = TwoProfiles;
    const StartState start = engine.Start();
    EXPECT_STREQ(start.Caption, "Telvo Remote: connect failed!");
    EXPECT_FALSE(start.PollEnabled);
    EXPECT_EQ(view.Entries.size(), 2u);
    EXPECT_EQ(engine.Applications().ProgramPath(3), "C:\\Apps\\player.exe");
}

TEST_F(EngineTest, WithoutAFileTheDefaultsStart) {
    engine.Start();
    EXPECT_EQ(engine.Repeat(), (RepeatSettings{5, false}));
    EXPECT_TRUE(view.Entries.empty());
    EXPECT_EQ(engine.Profiles().CurrentLayout(), nullptr);
}

TEST_F(EngineTest, TicksCarryOutPressesInTheProgramInFront) {
    files.Files[Path] = TwoProfiles;
    engine.Start();
    desktop.Caption = "Music Player - track 3";
    Press(TvFmReady);
    EXPECT_EQ(Typed(), "p0");
    EXPECT_EQ(view.Selected, 1);
    EXPECT_EQ(engine.Dispatch().LastCaption, "Music Player - track 3");

    // No profile in the caption: the table's program for "1" starts.
    desktop.Caption = "Calculator";
    Press(ButtonOneReady);
    EXPECT_EQ(desktop.Launches, (std::vector<std::pair<std::string, std::string>>{
                                    {"C:\\Apps\\player.exe", "C:\\Apps\\"}}));
}

TEST_F(EngineTest, TicksDuringTypingReadTheReceiverAsEverAndTheirPressesWait) {
    files.Files[Path] = TwoProfiles;
    engine.Start();
    engine.SetDisableRepeat(false);  // the file disables key-repeat
    desktop.Caption = "Music Player - track 3";
    // TV/FM held for ten ticks. Every yield of the typing runs a tick, as the
    // timer does while messages are dispatched there.
    for (int tick = 0; tick < 10; ++tick) receiver.Readings.push_back({1, TvFmReady | 0x40});
    keyboard.OnYield = [&] {
        if (!receiver.Readings.empty()) engine.Tick();
    };
    while (!receiver.Readings.empty()) engine.Tick();

    // Ten ticks, each reading the code; accepted on ticks 1, 5, 6, 7, 8, 9
    // and 10, and each press typed whole after the one before.
    EXPECT_EQ(std::count(receiver.Calls.begin(), receiver.Calls.end(), "Get"), 10);
    EXPECT_EQ(Typed(), "p0p0p0p0p0p0p0");
    EXPECT_EQ(engine.Poll().LastCode, TvFmReady);
    EXPECT_EQ(engine.Poll().RepeatCounter, 3);
}

TEST_F(EngineTest, AfterTheEndNothingMoreIsTyped) {
    // TV/FM types a shortcut of Ctrl and Windows around "p0".
    files.Files[Path] = "[Common]\r\nPrograms=1\r\n\r\n[Prog0]\r\nProgname=Player\r\n0=_CTRLDN__WINDN_p0_WINUP__CTRLUP_\r\n";
    engine.Start();
    desktop.Caption = "Music Player - track 3";
    // A held button whose presses wait while the first copy is typed; the
    // user ends the program (the tray's "Unload") after the "p".
    for (int tick = 0; tick < 10; ++tick) receiver.Readings.push_back({1, TvFmReady | 0x40});
    int yields = 0;
    keyboard.OnYield = [&] {
        if (!receiver.Readings.empty()) engine.Tick();
        if (++yields == 3) engine.Stop();
    };
    while (!receiver.Readings.empty()) engine.Tick();
    // The copy being typed ends at its next step with Windows and Ctrl let
    // go; the waiting copies and later ones are not typed.
    EXPECT_EQ(Typed(), "p");
    EXPECT_EQ(keyboard.Events, (std::vector<std::string>{"down 17 29", "yield", "down 91 91 ext", "yield", "down 80 25",
                                                         "up 80 25", "yield", "down 232 0", "up 232 0", "up 91 91 ext",
                                                         "up 17 29"}));
}

TEST_F(EngineTest, TheRunDialogsTableIsWhatPressesAndTheSaveUse) {
    engine.Start();
    // What the dialog writes into the table counts at the very next press.
    engine.Applications().SetProgramPath(3, "C:\\Tools\\new.exe");
    desktop.Caption = "Calculator";
    Press(ButtonOneReady);
    ASSERT_EQ(desktop.Launches.size(), 1u);
    EXPECT_EQ(desktop.Launches[0].first, "C:\\Tools\\new.exe");

    engine.Applications().SetLaunchWhileProfile(true);
    engine.Save();
    EXPECT_NE(Saved().find("EPAR=1\r\n0=\r\n1=\r\n2=\r\n3=C:\\Tools\\new.exe\r\n"), std::string::npos);
}

TEST_F(EngineTest, EveryWayOutSavesEverythingWithTheRepeatSettings) {
    // The Close button and "Unload" save; so does the end of the session.
    struct Case {
        const char* wayOut;
        bool endOfSession;
    };
    for (const Case c : {Case{"close", false}, Case{"end of session", true}}) {
        FakeReceiverLibrary caseReceiver;
        FakeSettingsFile caseFiles;
        RemoteEngine caseEngine(EnginePorts{caseReceiver, keyboard, desktop, caseFiles, lirc, Folder});
        caseFiles.Files[Path] = TwoProfiles;
        caseEngine.Start();
        caseEngine.Profiles().AddProfile("Browser");
        caseEngine.Profiles().SetProfileKey(7, "_F5_");
        const RepeatSettings repeat{12, false};
        caseEngine.SetRepeatCount(repeat.RepeatCount);
        caseEngine.SetDisableRepeat(repeat.DisableRepeat);
        if (c.endOfSession) {
            EXPECT_EQ(caseEngine.EndSession(), std::nullopt) << c.wayOut;
        } else {
            caseEngine.Save();
        }
        EXPECT_EQ(caseFiles.Files[Path],
                  SettingsFileText(caseEngine.Profiles(), caseEngine.Applications(), repeat))
            << c.wayOut;
        EXPECT_NE(caseFiles.Files[Path].find("RepeatCount=12\r\n"), std::string::npos) << c.wayOut;
        EXPECT_NE(caseFiles.Files[Path].find("[Prog2]\r\nProgname=Browser\r\n"), std::string::npos) << c.wayOut;
    }
}

// The repeat settings belong to the engine: read at start, changed by the
// window's controls, used by the poll and saved.
TEST_F(EngineTest, TheRepeatSettingsPaceThePollAndAreSaved) {
    struct Case {
        const char* stored;
        unsigned interval;  // the poll interval after the start
    };
    for (const Case c : {Case{"", 100}, Case{"[Common]\r\nRepeatCount=5\r\n", 100},
                         Case{"[Common]\r\nRepeatCount=4\r\n", 250}, Case{"[Common]\r\nRepeatCount=99\r\n", 50}}) {
        FakeReceiverLibrary caseReceiver;
        FakeSettingsFile caseFiles;
        if (*c.stored) caseFiles.Files[Path] = c.stored;
        RemoteEngine caseEngine(EnginePorts{caseReceiver, keyboard, desktop, caseFiles, lirc, Folder});
        caseEngine.Start();
        // A stored 5 is what the control showed before: the interval stays.
        EXPECT_EQ(caseEngine.PollInterval(), c.interval) << c.stored;
    }

    engine.Start();
    engine.SetRepeatCount(17);
    EXPECT_EQ(engine.PollInterval(), 58u);
    engine.SetRepeatCount(0);  // a count as typed, held in 1..20 for the poll
    EXPECT_EQ(engine.PollInterval(), 1000u);
    engine.SetRepeatCount(5);
    EXPECT_EQ(engine.PollInterval(), 200u);

    // Disabled key-repeat: a held button gives one press.
    desktop.Caption = "Music Player - track 3";
    FakeReceiverLibrary heldReceiver;
    FakeSettingsFile heldFiles;
    heldFiles.Files[Path] = TwoProfiles;
    RemoteEngine held(EnginePorts{heldReceiver, keyboard, desktop, heldFiles, lirc, Folder});
    held.Start();
    for (const bool disable : {true, false}) {
        held.SetDisableRepeat(disable);
        keyboard.Events.clear();
        for (int tick = 0; tick < 6; ++tick) heldReceiver.Readings.push_back({1, TvFmReady});
        while (!heldReceiver.Readings.empty()) held.Tick();
        held.Tick();  // released
        EXPECT_EQ(keyboard.PressedLettersAndDigits(), disable ? "p0" : "p0p0p0") << disable;
    }
    held.SetRepeatCount(9);
    held.Save();
    EXPECT_NE(heldFiles.Files[Path].find("DisableRepeat=0\r\nRepeatCount=9\r\n"), std::string::npos);
}

TEST_F(EngineTest, ShowEachPressOnScreenIsReadAndSaved) {
    const std::string section = "[Feedback]\r\nOnScreen=1\r\n\r\n";
    const auto savedOn = [&] {
        const std::string saved = Saved();
        return saved.size() > section.size() && saved.substr(saved.size() - section.size()) == section;
    };
    files.Files[Path] = std::string(TwoProfiles) + section;
    EXPECT_FALSE(engine.ShowOnScreen());  // off until the file is read
    engine.Start();
    EXPECT_TRUE(engine.ShowOnScreen());
    engine.Save();
    EXPECT_TRUE(savedOn());
    engine.SetShowOnScreen(false);
    engine.Save();
    EXPECT_EQ(Saved().find("Feedback"), std::string::npos);
    engine.SetShowOnScreen(true);
    engine.Save();
    EXPECT_TRUE(savedOn());
}

TEST_F(EngineTest, AFailedSaveLosesNothingAndCanBeMadeAgain) {
    files.Files[Path] = TwoProfiles;
    engine.Start();
    engine.Profiles().AddProfile("Browser");
    files.FailReplaceWith = std::make_error_code(std::errc::no_space_on_device);

    // The close reports it and the program goes on with everything in memory.
    EXPECT_THROW(engine.Save(), std::system_error);
    EXPECT_EQ(Saved(), TwoProfiles);
    EXPECT_EQ(engine.Profiles().ProfileCount(), 3);

    // The end of the session cannot be refused: the failure comes back to be
    // shown instead.
    const std::optional<std::string> failure = engine.EndSession();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("Cannot save " + Path), std::string::npos) << *failure;
    EXPECT_EQ(Saved(), TwoProfiles);

    // Once the cause is gone, the next close saves it all.
    files.FailReplaceWith = {};
    engine.Save();
    EXPECT_NE(Saved().find("Programs=3\r\n"), std::string::npos);
    EXPECT_NE(Saved().find("Progname=Browser\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(EngineTest, AFileThatCannotBeReadIsSaidAtStart) {
    files.Files[Path] = TwoProfiles;
    files.Unreadable.insert(Path);
    const StartState held = engine.Start();
    ASSERT_TRUE(held.SettingsProblem.has_value());
    EXPECT_EQ(held.SettingsProblem->rfind("Cannot read " + Path + ": Sharing violation.", 0), 0u) << *held.SettingsProblem;
    EXPECT_EQ(engine.Repeat(), RepeatSettings{});
    EXPECT_TRUE(view.Entries.empty());

    // Closed without a change: the file is left as it is.
    files.Unreadable.clear();
    engine.Save();
    EXPECT_EQ(Saved(), TwoProfiles);
}

// A press while the program's own main window is in front (its caption names
// no profile) leaves no profile current; the grid edit and Rename that follow
// still reach the profile shown, and the save keeps them.
TEST_F(EngineTest, EditsAfterAPressThatMatchedNoProfileAreSaved) {
    files.Files[Path] = TwoProfiles;
    engine.Start();
    desktop.Caption = "Telvo Remote";
    Press(TvFmReady);
    ASSERT_EQ(engine.Profiles().CurrentLayout(), nullptr);
    ASSERT_EQ(view.Selected, 0);

    engine.Profiles().SetProfileKey(5, "t");
    engine.Profiles().SetProfileKey(5, "ty");
    engine.Profiles().RenameCurrentProfile("Writer");
    engine.Save();
    EXPECT_NE(Saved().find("[Prog0]\r\nProgname=Writer\r\n0=e0\r\n1=\r\n2=\r\n3=e3\r\n4=\r\n5=ty\r\n"), std::string::npos)
        << Saved();
}

}  // namespace

namespace {

const std::string WithLirc = std::string(TwoProfiles) +
                             "[Lirc]\r\nServer=localhost\r\n3=KEY_PLAY myremote\r\n\r\n";

// Presses from a LIRC server: carried out as the card's are, when their line
// arrives, with the profile of the window in front.
TEST_F(EngineTest, LinesOfTheLircServerArePresses) {
    files.Files[Path] = WithLirc;
    receiver.Loads = false;  // no card: the server alone
    std::vector<LircLinkState> states;
    engine.Lirc().OnStateChanged = [&] { states.push_back(engine.Lirc().State()); };
    const StartState start = engine.Start();
    EXPECT_STREQ(start.Caption, "Telvo Remote");  // usable through the server
    EXPECT_FALSE(start.PollEnabled);
    EXPECT_EQ(lirc.Calls, (std::vector<std::string>{"Open localhost"}));
    lirc.Events->LircConnected();
    EXPECT_EQ(states, (std::vector<LircLinkState>{LircLinkState::Connecting, LircLinkState::Connected}));

    // KEY_TV is the standard name of "TV/FM", from any remote; the binding
    // gives KEY_PLAY of myremote (only) the button "1", whose program starts
    // where no profile matches.
    desktop.Caption = "Music Player - track 3";
    lirc.Events->LircReceived("0000000000000001 00 KEY_TV any\n");
    EXPECT_EQ(Typed(), "p0");
    desktop.Caption = "Calculator";
    lirc.Events->LircReceived("0000000000eab154 00 KEY_PLAY myremote\n0000000000eab154 00 KEY_PLAY other\n");
    EXPECT_EQ(desktop.Launches, (std::vector<std::pair<std::string, std::string>>{
                                    {"C:\\Apps\\player.exe", "C:\\Apps\\"}}));

    // A hold with the file's settings (key-repeat disabled): one press; with
    // repeats, paced by the repeat count (4/s: 250 ms) from the fifth line.
    desktop.Caption = "Music Player - track 3";
    keyboard.Events.clear();
    for (int line = 0; line < 10; ++line) {
        lirc.Now += 110;
        lirc.Events->LircReceived("0000000000000001 0" + std::to_string(line) + " KEY_TV any\n");
    }
    EXPECT_EQ(Typed(), "p0");
    engine.SetDisableRepeat(false);
    keyboard.Events.clear();
    for (int line = 0; line < 10; ++line) {
        lirc.Now += 110;
        lirc.Events->LircReceived("0000000000000001 0" + std::to_string(line) + " KEY_TV any\n");
    }
    // Lines 1 (press), 5 at +440 ms, 8 at +770 (330 after), not 6, 7, 9, 10.
    EXPECT_EQ(Typed(), "p0p0p0");

    // Lost: the link waits and says when it tries again.
    lirc.Events->LircFailed();
    EXPECT_EQ(engine.Lirc().State(), LircLinkState::Waiting);
    EXPECT_EQ(engine.Lirc().RetrySeconds(), 2u);
    lirc.Now += 1500;
    EXPECT_EQ(engine.Lirc().RetrySeconds(), 1u);

    // Saved with the rest, as it was read.
    engine.Save();
    EXPECT_NE(Saved().find("\r\n[Lirc]\r\nServer=localhost\r\n3=KEY_PLAY myremote\r\n\r\n"), std::string::npos);

    // Once the program ends, nothing more is typed and the link is let go.
    engine.Stop();
    keyboard.Events.clear();
    lirc.Events->LircReceived("0000000000000001 00 KEY_TV any\n");
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(lirc.Calls.back(), "CancelWake");
}

TEST_F(EngineTest, WithoutAServerNoConnectionIsTriedAndTheFileStaysAsItWas) {
    files.Files[Path] = TwoProfiles;
    receiver.Loads = false;
    const StartState start = engine.Start();
    EXPECT_STREQ(start.Caption, "Telvo Remote: connect failed!");
    EXPECT_TRUE(lirc.Calls.empty());
    EXPECT_EQ(engine.Lirc().State(), LircLinkState::NoServer);
    engine.Save();
    EXPECT_EQ(Saved().find("[Lirc]"), std::string::npos);
}

// The Receiver window's copy of the bindings: a learned key binds and moves,
// any remote and back, forget; nothing is in force before OK, Cancel drops
// it all, and OK puts it in force with the server as it stands.
TEST_F(EngineTest, TheReceiverWindowEditsACopyThatOkPutsInForce) {
    files.Files[Path] = std::string(TwoProfiles) +
                        "[Lirc]\r\nServer=localhost\r\n3=KEY_PLAY myremote\r\n27=KEY_VOLUMEUP *\r\n\r\n";
    engine.Start();
    lirc.Events->LircConnected();
    const LircBindings fromFile = engine.Lirc().Bindings();
    int told = 0;
    engine.Lirc().OnHeard = [&] { ++told; };
    const auto copy = [&](ButtonIndex button) { return setup.Bindings()[button]; };

    setup.Begin();
    EXPECT_EQ(setup.Bindings(), fromFile);
    // KEY_PLAY of myremote, bound to "1", learned for "Mute": it moves there.
    setup.StartLearning(23);
    EXPECT_EQ(setup.LearningButton(), 23);
    lirc.Events->LircReceived("0000000000eab154 00 KEY_PLAY myremote\n");
    EXPECT_EQ(setup.LearningButton(), NoButton);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(copy(23), (LircBinding{"KEY_PLAY", "myremote"}));
    EXPECT_FALSE(copy(3));
    // In force: the file's bindings still, which the last signal is told by.
    EXPECT_EQ(engine.Lirc().Bindings(), fromFile);
    EXPECT_EQ(engine.Lirc().LastSignal()->Drives, (LircMatch{3, LircMatchKind::Binding}));

    // Any remote, and back to the remote it had.
    EXPECT_TRUE(setup.SetAnyRemote(23, true));
    EXPECT_EQ(copy(23), (LircBinding{"KEY_PLAY", "*"}));
    EXPECT_TRUE(setup.SetAnyRemote(23, false));
    EXPECT_EQ(copy(23), (LircBinding{"KEY_PLAY", "myremote"}));
    // The file bound "Volume +" to any remote: no remote to go back to until
    // a signal of that name shows one. A button without a binding has none.
    EXPECT_FALSE(setup.SetAnyRemote(27, false));
    EXPECT_EQ(copy(27), (LircBinding{"KEY_VOLUMEUP", "*"}));
    EXPECT_FALSE(setup.SetAnyRemote(0, true));
    EXPECT_FALSE(copy(0));
    lirc.Events->LircReceived("0000000000000010 00 KEY_VOLUMEUP tv\n");
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(setup.SetAnyRemote(27, false));
    EXPECT_EQ(copy(27), (LircBinding{"KEY_VOLUMEUP", "tv"}));
    // Learned again, a button bound to any remote stays so.
    setup.SetAnyRemote(27, true);
    setup.StartLearning(27);
    lirc.Events->LircReceived("0000000000000011 00 KEY_OK other\n");
    EXPECT_EQ(copy(27), (LircBinding{"KEY_OK", "*"}));
    setup.Forget(23);
    EXPECT_FALSE(copy(23));

    // Cancel: the copy is dropped, nothing changed.
    setup.Cancel();
    EXPECT_EQ(setup.Bindings(), fromFile);
    EXPECT_EQ(engine.Lirc().Bindings(), fromFile);
    engine.Save();
    EXPECT_NE(Saved().find("[Lirc]\r\nServer=localhost\r\n3=KEY_PLAY myremote\r\n27=KEY_VOLUMEUP *\r\n"),
              std::string::npos);

    // OK: in force at once and saved; the same server keeps its connection.
    setup.Begin();
    setup.StartLearning(0);
    lirc.Events->LircReceived("0000000000eab154 00 KEY_PLAY myremote\n");
    EXPECT_THROW(setup.Apply("no such host"), std::invalid_argument);
    EXPECT_EQ(engine.Lirc().Bindings(), fromFile);
    const std::vector<std::string> calls = lirc.Calls;
    setup.Apply("localhost");
    EXPECT_EQ(lirc.Calls, calls);
    EXPECT_EQ(engine.Lirc().Bindings()[0], (LircBinding{"KEY_PLAY", "myremote"}));
    EXPECT_FALSE(engine.Lirc().Bindings()[3]);
    desktop.Caption = "Editor";
    keyboard.Events.clear();
    lirc.Now += 1000;  // pressed again, not the learned key's hold
    lirc.Events->LircReceived("0000000000eab154 00 KEY_PLAY myremote\n");
    EXPECT_EQ(Typed(), "e0");
    engine.Save();
    EXPECT_NE(Saved().find("[Lirc]\r\nServer=localhost\r\n0=KEY_PLAY myremote\r\n27=KEY_VOLUMEUP *\r\n"),
              std::string::npos)
        << Saved();
}

// While a key is learned nothing presses, and the learned key's whole hold
// presses nothing either; a learning cancelled leaves the next key a press.
TEST_F(EngineTest, LearningPressesNothingAndCancelledLeavesKeysAsTheyWere) {
    files.Files[Path] = WithLirc;
    engine.Start();
    lirc.Events->LircConnected();
    engine.SetDisableRepeat(false);
    desktop.Caption = "Music Player";  // KEY_TV drives "TV/FM": p0
    setup.Begin();

    setup.StartLearning(5);
    for (int line = 0; line < 10; ++line) {
        lirc.Now += 110;
        lirc.Events->LircReceived("0000000000000001 0" + std::to_string(line) + " KEY_TV any\n");
    }
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(setup.Bindings()[5], (LircBinding{"KEY_TV", "any"}));
    // Pressed again after a pause: the bindings in force, its standard name.
    lirc.Now += 1000;
    lirc.Events->LircReceived("0000000000000001 00 KEY_TV any\n");
    EXPECT_EQ(Typed(), "p0");

    setup.StartLearning(6);
    setup.CancelLearning();
    EXPECT_EQ(setup.LearningButton(), NoButton);
    lirc.Now += 1000;
    lirc.Events->LircReceived("0000000000000002 00 KEY_TV other\n");
    EXPECT_EQ(Typed(), "p0p0");
    EXPECT_FALSE(setup.Bindings()[6]);
}

// A server's key is learned only while the LIRC server is connected: with
// no keyboard key to learn either (the keyboard hook failed), the start is
// refused, and a learning ends, told once, whenever the connection goes
// (lost, tried anew after sleep, another server or none, the end); the key
// that comes afterwards is a press, not learned.
TEST_F(EngineTest, AKeyIsLearnedOnlyWhileTheServerIsConnected) {
    engine.Keys().SetHookFailed(true);
    struct Refused {
        const char* server;  // Server= of remote.ini
        bool connected;      // the first try succeeded
        bool failed;         // the connection was lost afterwards
        LircLinkState state;
    };
    const Refused refusals[] = {
        {nullptr, false, false, LircLinkState::NoServer},
        {"no such host", false, false, LircLinkState::InvalidAddress},
        {"localhost", false, false, LircLinkState::Connecting},
        {"localhost", false, true, LircLinkState::Waiting},
        {"localhost", true, true, LircLinkState::Waiting},
    };
    for (const Refused& refused : refusals) {
        FakeReceiverLibrary library;
        FakeSettingsFile settings;
        FakeLircConnection connection;
        if (refused.server) settings.Files[Path] = std::string(TwoProfiles) + "[Lirc]\r\nServer=" + refused.server + "\r\n";
        RemoteEngine other{EnginePorts{library, keyboard, desktop, settings, connection, Folder}};
        ReceiverSetup otherSetup{other.Lirc(), other.Keys(), other.Hid()};
        other.Start();
        other.Keys().SetHookFailed(true);
        if (refused.connected) connection.Events->LircConnected();
        if (refused.failed) connection.Events->LircFailed();
        ASSERT_EQ(other.Lirc().State(), refused.state) << refused.server;
        EXPECT_FALSE(otherSetup.CanLearn()) << refused.server;
        otherSetup.Begin();
        EXPECT_FALSE(otherSetup.StartLearning(5)) << refused.server;
        EXPECT_EQ(otherSetup.LearningButton(), NoButton) << refused.server;
    }

    files.Files[Path] = WithLirc;
    engine.Start();
    lirc.Events->LircConnected();
    desktop.Caption = "Music Player";  // KEY_TV drives "TV/FM": p0
    int ended = 0;
    setup.OnLearningLost = [&] { ++ended; };
    const std::function<void()> ways[] = {
        [&] { lirc.Events->LircFailed(); },
        [&] { lirc.Events->LircResumed(); },
        [&] { engine.Lirc().SetServer("[::1]"); },
        [&] { engine.Lirc().SetServer(""); },
    };
    for (const std::function<void()>& way : ways) {
        engine.Lirc().SetServer("localhost");
        lirc.Events->LircWake();
        lirc.Events->LircConnected();
        ASSERT_TRUE(setup.CanLearn());
        setup.Begin();
        ASSERT_TRUE(setup.StartLearning(5));
        ended = 0;
        way();
        EXPECT_EQ(setup.LearningButton(), NoButton);
        EXPECT_EQ(ended, 1);
        engine.Lirc().SetServer("localhost");
        lirc.Events->LircWake();
        lirc.Events->LircConnected();
        keyboard.Events.clear();
        lirc.Now += 1000;
        lirc.Events->LircReceived("0000000000000001 00 KEY_TV any\n");
        EXPECT_EQ(Typed(), "p0");
        EXPECT_FALSE(setup.Bindings()[5]);
    }
    // A learning that a key or the user ended is not told; the end is.
    ASSERT_TRUE(setup.StartLearning(5));
    setup.CancelLearning();
    lirc.Events->LircFailed();
    EXPECT_EQ(ended, 1);
    lirc.Events->LircWake();
    lirc.Events->LircConnected();
    ASSERT_TRUE(setup.StartLearning(5));
    engine.Stop();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(setup.CanLearn());
    EXPECT_FALSE(setup.StartLearning(5));
}

// A server set while the program runs: connected to at once, the old
// connection closed; the same one again keeps a connection, or is tried at
// once while it waits; text that is no address changes nothing; none lets
// the server go. The caption and the tip's state follow.
TEST_F(EngineTest, ANewServerIsConnectedToAtOnce) {
    files.Files[Path] = std::string(TwoProfiles) + "[Lirc]\r\nServer=localhost\r\n\r\n";
    receiver.Loads = false;
    engine.Start();
    lirc.Events->LircConnected();
    int changes = 0;
    engine.Lirc().OnStateChanged = [&] { ++changes; };
    EXPECT_STREQ(engine.Caption(), "Telvo Remote");

    struct Step {
        const char* text;
        std::vector<std::string> calls;
        LircLinkState state;
        bool told;
    };
    const Step steps[] = {
        {" localhost ", {}, LircLinkState::Connected, false},
        {"[::1]:9000", {"Close", "Open [::1]:9000"}, LircLinkState::Connecting, true},
        {"[::1]:9000", {}, LircLinkState::Connecting, false},
    };
    for (const Step& step : steps) {
        lirc.Calls.clear();
        changes = 0;
        engine.Lirc().SetServer(step.text);
        EXPECT_EQ(lirc.Calls, step.calls) << step.text;
        EXPECT_EQ(engine.Lirc().State(), step.state) << step.text;
        EXPECT_EQ(changes > 0, step.told) << step.text;
    }
    lirc.Events->LircFailed();
    lirc.Calls.clear();
    engine.Lirc().SetServer("[::1]:9000");
    EXPECT_EQ(lirc.Calls, (std::vector<std::string>{"CancelWake", "Open [::1]:9000"}));

    lirc.Calls.clear();
    EXPECT_THROW(engine.Lirc().SetServer("no such host"), std::invalid_argument);
    EXPECT_THROW(engine.Lirc().SetServer("localhost:0"), std::invalid_argument);
    EXPECT_TRUE(lirc.Calls.empty());
    EXPECT_EQ(engine.Lirc().Server(), "[::1]:9000");

    engine.Lirc().SetServer("");
    EXPECT_EQ(lirc.Calls, (std::vector<std::string>{"Close"}));
    EXPECT_EQ(engine.Lirc().State(), LircLinkState::NoServer);
    EXPECT_STREQ(engine.Caption(), "Telvo Remote: connect failed!");
    engine.Save();
    EXPECT_EQ(Saved().find("[Lirc]"), std::string::npos);
}

}  // namespace
