#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/ButtonDispatch.h"
#include "remote/ReceiverPoll.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeProfileView.h"
#include "support/FakeReceiverLibrary.h"

using namespace telvo::keys;
using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;

namespace {

using Launches = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint8_t TvFmReady = 0xA3, PowerReady = 0xA7, VolumeUpReady = 0x8E, BlankReady = 0x9C,
                       ButtonOneReady = 0x98;
constexpr std::uint8_t Power = 2, ButtonOne = 3, VolumeUp = 27;

// Launches noted among the keyboard's events, so that one list shows the
// order of the two.
class LaunchingDesktop : public FakeDesktop {
public:
    explicit LaunchingDesktop(FakeKeyboard& keyboard) : keyboard_(keyboard) {}
    void Launch(const std::string& file, const std::string& directory) override {
        FakeDesktop::Launch(file, directory);
        keyboard_.Events.push_back("launch " + file);
    }

private:
    FakeKeyboard& keyboard_;
};

class DispatchTest : public ::testing::Test {
protected:
    FakeProfileView view;
    ProfileList profiles{view};
    ApplicationTable applications;
    FakeKeyboard keyboard;
    LaunchingDesktop desktop{keyboard};
    ButtonDispatch dispatch{profiles, applications, desktop, keyboard};

    // Adds profiles by name; the last one added is current.
    void AddProfiles(std::initializer_list<const char*> names) {
        for (const char* name : names) profiles.AddProfile(name);
    }
    void Press(std::uint8_t code, const std::string& caption) {
        desktop.Caption = caption;
        dispatch.DispatchCode(code, ReceiverInterface::ReadyFlag);
    }
    // The text typed so far, taken from the events: only letters matter here,
    // and programs launched are shown in brackets.
    std::string Typed() const {
        std::string text;
        for (const std::string& event : keyboard.Events)
            if (event.rfind("down ", 0) == 0) {
                const int key = std::stoi(event.substr(5));
                if (key >= 'A' && key <= 'Z') text += static_cast<char>(key - 'A' + 'a');
            } else if (event.rfind("launch ", 0) == 0) {
                text += "[" + event.substr(7) + "]";
            }
        return text;
    }
};

TEST_F(DispatchTest, ActionTable) {
    struct Case {
        bool profileCurrent;
        const char* keys;
        bool flag;
        const char* path;
        const char* typed;
        Launches launches;
    };
    const Case cases[] = {
        {true, "ab", false, "", "ab", {}},
        {true, "ab", true, "C:\\p.exe", "ab", {}},  // a sequence wins over a program
        {true, "", false, "C:\\p.exe", "", {}},
        {true, "", true, "C:\\p.exe", "", {{"C:\\p.exe", "C:\\"}}},
        {true, "", true, "", "", {}},
        {false, "ab", false, "C:\\p.exe", "", {{"C:\\p.exe", "C:\\"}}},  // flag not consulted
        {false, "ab", true, "C:\\p.exe", "", {{"C:\\p.exe", "C:\\"}}},
        {false, "ab", false, "", "", {}},
    };
    for (const Case& c : cases) {
        FakeProfileView caseView;
        ProfileList caseProfiles(caseView);
        ApplicationTable table;
        FakeDesktop caseDesktop;
        FakeKeyboard caseKeyboard;
        ButtonDispatch caseDispatch(caseProfiles, table, caseDesktop, caseKeyboard);
        caseProfiles.AddProfile("Media");
        caseProfiles.SetProfileKey(VolumeUp, c.keys);
        if (!c.profileCurrent) caseProfiles.FollowCaption("no such window");
        table.SetLaunchWhileProfile(c.flag);
        table.SetProgramPath(VolumeUp, c.path);
        // A caption equal to the last follow's keeps the state made above.
        caseDispatch.LastCaption = "unchanged";
        caseDesktop.Caption = "unchanged";
        caseDispatch.DispatchCode(VolumeUpReady, ReceiverInterface::ReadyFlag);

        std::string typed;
        for (const std::string& event : caseKeyboard.Events)
            if (event == "down 65 30") typed += 'a'; else if (event == "down 66 48") typed += 'b';
        EXPECT_EQ(typed, c.typed) << c.profileCurrent << c.keys << c.flag << c.path;
        EXPECT_EQ(caseDesktop.Launches, c.launches) << c.profileCurrent << c.keys << c.flag << c.path;
    }
}

TEST_F(DispatchTest, FollowsTheFirstProfileWhoseNameIsInTheCaption) {
    AddProfiles({"Editor", "Player"});
    profiles.SetProfileKey(VolumeUp, "p");
    profiles.SelectProfile(0);
    profiles.SetProfileKey(VolumeUp, "e");
    view.Calls.clear();

    Press(VolumeUpReady, "Music Player - track 3");
    EXPECT_EQ(profiles.CurrentLayout()->Name, "Player");
    EXPECT_EQ(view.Selected, 1);
    EXPECT_EQ(view.Column[VolumeUp], "p");
    EXPECT_EQ(dispatch.LastCaption, "Music Player - track 3");
    EXPECT_EQ(Typed(), "p");

    // Both names in the caption: the one nearer the head wins.
    Press(VolumeUpReady, "Editor of Player lists");
    EXPECT_EQ(profiles.CurrentLayout()->Name, "Editor");
    EXPECT_EQ(Typed(), "pe");
}

TEST_F(DispatchTest, UsersChoiceStandsWhileTheCaptionIsUnchanged) {
    AddProfiles({"Editor", "Player"});
    profiles.SetProfileKey(VolumeUp, "p");
    profiles.SelectProfile(0);
    profiles.SetProfileKey(VolumeUp, "e");

    Press(VolumeUpReady, "Music Player - track 3");
    profiles.SelectProfile(0);  // the user picks Editor in the main window
    Press(VolumeUpReady, "Music Player - track 3");
    EXPECT_EQ(Typed(), "pe");
    EXPECT_EQ(profiles.CurrentLayout()->Name, "Editor");

    // A press while the main window is in front follows its caption.
    Press(VolumeUpReady, "Telvo Remote");
    EXPECT_EQ(profiles.CurrentLayout(), nullptr);
}

TEST_F(DispatchTest, NoMatchLeavesTheViewAndLaunchesWithoutTheFlag) {
    AddProfiles({"Editor", "Player"});
    profiles.SetProfileKey(Power, "x");
    applications.SetProgramPath(Power, "C:\\Tools\\app.exe");
    Press(PowerReady, "Music Player");
    const std::vector<std::string> shownBefore = view.Entries;
    view.Calls.clear();

    Press(PowerReady, "Calculator");
    EXPECT_EQ(profiles.CurrentLayout(), nullptr);
    EXPECT_TRUE(view.Calls.empty());  // progs and keylist keep showing Player
    EXPECT_EQ(view.Selected, 1);
    EXPECT_EQ(desktop.Launches, (Launches{{"C:\\Tools\\app.exe", "C:\\Tools\\"}}));
    EXPECT_EQ(dispatch.LastCaption, "Calculator");
}

TEST_F(DispatchTest, AProgramProfileFollowsTheProgramInFrontWhateverItsCaption) {
    AddProfiles({"Editor", "vlc.exe"});
    profiles.SetProfileKey(VolumeUp, "v");
    profiles.SelectProfile(0);
    profiles.SetProfileKey(VolumeUp, "e");
    int follows = 0;
    dispatch.OnFollowed = [&] { ++follows; };
    desktop.Program = "VLC.EXE";
    Press(VolumeUpReady, "A film - 1h");
    Press(VolumeUpReady, "");                      // a caption that names nothing
    Press(VolumeUpReady, "");                      // unchanged: no follow
    desktop.Program = "mpv.exe";
    Press(VolumeUpReady, "");                      // the same caption, another program
    desktop.Program = "vlc.exe";
    Press(VolumeUpReady, "Text Editor");           // Editor comes first in the list
    desktop.Program = "";
    Press(VolumeUpReady, "A film - 1h");           // the program unreadable: by caption only
    EXPECT_EQ(Typed(), "vvve");
    EXPECT_EQ(follows, 5);
    EXPECT_EQ(dispatch.LastProgram, "");
    EXPECT_EQ(dispatch.LastCaption, "A film - 1h");
}

TEST_F(DispatchTest, WithoutAProgramProfileTheProgramIsNeverRead) {
    AddProfiles({"Player", "vlc"});
    profiles.SetProfileKey(VolumeUp, "v");
    desktop.Program = "vlc.exe";
    Press(VolumeUpReady, "A film");
    Press(VolumeUpReady, "Music Player");
    EXPECT_EQ(desktop.ProgramReads, 0);
    EXPECT_EQ(dispatch.LastProgram, "");
    // Renamed after its program file, the profile brings the reading in;
    // renamed back, it ends it.
    profiles.SelectProfile(1);
    profiles.RenameCurrentProfile("vlc.exe");
    Press(VolumeUpReady, "A film");
    EXPECT_EQ(desktop.ProgramReads, 1);
    EXPECT_EQ(Typed(), "v");
    profiles.RenameCurrentProfile("vlc");
    Press(VolumeUpReady, "A film 2");
    EXPECT_EQ(desktop.ProgramReads, 1);
}

TEST_F(DispatchTest, EmptyListNeverFollowsAndAlwaysFallsBackToTheTable) {
    applications.SetProgramPath(Power, "app.exe");
    applications.SetProgramPath(VolumeUp, "D:app.exe");
    Press(PowerReady, "Music Player");
    Press(VolumeUpReady, "Other window");
    EXPECT_EQ(desktop.CaptionReads, 2);
    EXPECT_EQ(dispatch.LastCaption, "");
    EXPECT_TRUE(view.Calls.empty());
    EXPECT_EQ(desktop.Launches, (Launches{{"app.exe", ""}, {"D:app.exe", "D:"}}));
}

// Each interface maps by its own codes, and every code, one of no button too,
// first follows the window in front: with a profile in front the button's
// sequence is typed, in another window its program is launched.
TEST_F(DispatchTest, EachInterfaceMapsByItsOwnCodesAfterTheFollow) {
    struct Case {
        ReceiverInterface mode;
        std::uint8_t code;
        const char* inFront;    // typed with Player in front
        const char* elsewhere;  // typed or launched with another window in front
    };
    const Case cases[] = {
        {ReceiverInterface::ReadyFlag, PowerReady, "p", "[C:\\Tools\\power.exe]"},
        {ReceiverInterface::Plain, 0x48, "p", "[C:\\Tools\\power.exe]"},
        {ReceiverInterface::ReadyFlag, 0x94, "l", "[C:\\Tools\\left.exe]"},
        {ReceiverInterface::Plain, 0x00, "l", "[C:\\Tools\\left.exe]"},  // code 0 is "<", not an empty reading
        {ReceiverInterface::ReadyFlag, BlankReady, "b", "[C:\\Tools\\blank.exe]"},
        {ReceiverInterface::Plain, BlankReady, "", ""},  // Blank has no plain code: its code names nothing there
        {ReceiverInterface::ReadyFlag, 0xA0, "", ""},    // no button has 0xA0
        {ReceiverInterface::Plain, 0x01, "", ""},
    };
    constexpr std::uint8_t Less = 25, Blank = 24;
    AddProfiles({"Player"});
    profiles.SetProfileKey(Power, "p");
    profiles.SetProfileKey(Less, "l");
    profiles.SetProfileKey(Blank, "b");
    applications.SetProgramPath(Power, "C:\\Tools\\power.exe");
    applications.SetProgramPath(Less, "C:\\Tools\\left.exe");
    applications.SetProgramPath(Blank, "C:\\Tools\\blank.exe");
    for (const Case& c : cases) {
        const std::string trace = std::to_string(c.code) + (c.mode == ReceiverInterface::Plain ? " plain" : " ready-flag");
        profiles.FollowCaption("nothing");  // none current, as after a press elsewhere
        dispatch.LastCaption = "nothing";
        keyboard.Events.clear();
        desktop.Launches.clear();

        desktop.Caption = "Music Player";
        dispatch.DispatchCode(c.code, c.mode);
        ASSERT_NE(profiles.CurrentLayout(), nullptr) << trace;
        EXPECT_EQ(profiles.CurrentLayout()->Name, "Player") << trace;
        EXPECT_EQ(Typed(), c.inFront) << trace;

        keyboard.Events.clear();
        desktop.Caption = "Calculator";
        dispatch.DispatchCode(c.code, c.mode);
        EXPECT_EQ(profiles.CurrentLayout(), nullptr) << trace;
        EXPECT_EQ(Typed(), c.elsewhere) << trace;
        for (const auto& [file, directory] : desktop.Launches) EXPECT_EQ(directory, "C:\\Tools\\") << trace;
    }
}

TEST_F(DispatchTest, CaptionsAgreeingInTheirFirst79CharactersAreOneCaption) {
    AddProfiles({"Player", "Editor"});
    const std::string common(79, 'c');
    Press(BlankReady, common + "1 Player");
    EXPECT_EQ(dispatch.LastCaption, common);
    profiles.SelectProfile(0);
    view.Calls.clear();
    Press(BlankReady, common + "2 Editor");
    EXPECT_TRUE(view.Calls.empty());
    EXPECT_EQ(profiles.CurrentLayout()->Name, "Player");
    // A name that needs the 80th character is never found.
    Press(BlankReady, std::string(70, 'c') + "Editor Player");
    EXPECT_EQ(profiles.CurrentLayout()->Name, "Editor");
}

TEST_F(DispatchTest, HeldButtonRelaunchesOnEveryAcceptedRepeat) {
    FakeReceiverLibrary library;
    ReceiverPoll poll(library, [this](std::uint8_t code, ReceiverInterface mode) { dispatch.DispatchCode(code, mode); });
    poll.BindReceiver();
    applications.SetProgramPath(Power, "C:\\Tools\\app.exe");
    desktop.Caption = "Desktop";
    library.Readings.assign(6, {1, PowerReady | 0x40});
    for (int tick = 0; tick < 6; ++tick) poll.Button1Click(false);
    EXPECT_EQ(desktop.Launches.size(), 3u);  // ticks 1, 5 and 6
}

TEST_F(DispatchTest, APressDuringTypingWaitsForTheWholeSequence) {
    // The press types "abc" from profile Player. At its first yield a poll
    // tick accepts a press from another window and the user deletes Player,
    // whose sequence is being typed. The second press waits: it follows
    // Editor and types "x" once "abc" is out.
    AddProfiles({"Player", "Editor"});
    profiles.SetProfileKey(VolumeUp, "x");
    profiles.SelectProfile(0);
    profiles.SetProfileKey(VolumeUp, "abc");
    bool delivered = false;
    keyboard.OnYield = [&] {
        if (delivered) return;
        delivered = true;
        Press(VolumeUpReady, "Text Editor");
        profiles.DeleteProfile(0);
        EXPECT_EQ(Typed(), "a");
    };
    Press(VolumeUpReady, "Music Player");
    EXPECT_EQ(Typed(), "abcx");
    EXPECT_EQ(profiles.ProfileCount(), 1);
    EXPECT_EQ(dispatch.LastCaption, "Text Editor");
}

TEST_F(DispatchTest, PressesDuringTypingAreCarriedOutAfterItInOrderLaunchesToo) {
    // Ctrl held by the first sequence must not reach the later ones either.
    AddProfiles({"Player"});
    profiles.SetProfileKey(VolumeUp, "_CTRLDN_ab_CTRLUP_");
    profiles.SetProfileKey(ButtonOne, "wq");
    applications.SetLaunchWhileProfile(true);
    applications.SetProgramPath(Power, "power.exe");
    // Presses of 1, Power and Volume + arrive at the first three yields.
    const std::uint8_t arriving[] = {ButtonOneReady, PowerReady, VolumeUpReady};
    std::size_t yields = 0;
    keyboard.OnYield = [&] {
        const std::size_t yield = yields++;
        if (yield < std::size(arriving)) Press(arriving[yield], "Music Player");
    };
    Press(VolumeUpReady, "Music Player");
    EXPECT_EQ(Typed(), "abwq[power.exe]ab");
    // Each sequence whole: Ctrl down, its keys, Ctrl up; "wq" between them.
    std::vector<std::string> modifiers;
    for (const std::string& event : keyboard.Events)
        if (event == "down 17 29" || event == "up 17 29" || event == "down 87 17") modifiers.push_back(event);
    EXPECT_EQ(modifiers, (std::vector<std::string>{"down 17 29", "up 17 29", "down 87 17", "down 17 29", "up 17 29"}));
}

TEST_F(DispatchTest, AtMostEightPressesWaitAndTheRestAreDropped) {
    AddProfiles({"Player"});
    profiles.SetProfileKey(VolumeUp, "abc");
    profiles.SetProfileKey(ButtonOne, "x");
    bool delivered = false;
    keyboard.OnYield = [&] {
        if (delivered) return;
        delivered = true;
        for (int press = 0; press < 20; ++press) Press(ButtonOneReady, "Music Player");
    };
    Press(VolumeUpReady, "Music Player");
    EXPECT_EQ(Typed(), "abc" + std::string(ButtonDispatch::MaxWaitingPresses, 'x'));
    // Once they are done, a press is carried out at once again.
    keyboard.Events.clear();
    Press(ButtonOneReady, "Music Player");
    EXPECT_EQ(Typed(), "x");
}

}  // namespace

namespace {

// The presses of one read of a LIRC server: buttons already, carried out in
// the server's order, also when another read arrives while the first is typed.
TEST_F(DispatchTest, ButtonsOfOneReadKeepTheirOrderBeforeLaterReads) {
    AddProfiles({"Player"});
    profiles.SetProfileKey(VolumeUp, "ab");
    profiles.SetProfileKey(ButtonOne, "x");
    applications.SetProgramPath(Power, "power.exe");
    applications.SetLaunchWhileProfile(true);
    bool delivered = false;
    keyboard.OnYield = [&] {
        if (delivered) return;
        delivered = true;
        const ButtonIndex later[] = {Power};
        dispatch.DispatchButtons(later);
    };
    desktop.Caption = "Music Player";
    const ButtonIndex read[] = {VolumeUp, ButtonOne, NoButton, VolumeUp};
    dispatch.DispatchButtons(read);
    EXPECT_EQ(Typed(), "abxab[power.exe]");

    // One read of more presses than may wait: the first and eight more.
    keyboard.Events.clear();
    keyboard.OnYield = nullptr;
    const std::vector<ButtonIndex> flood(20, ButtonOne);
    dispatch.DispatchButtons(flood);
    EXPECT_EQ(Typed(), std::string(1 + ButtonDispatch::MaxWaitingPresses, 'x'));
}

}  // namespace
