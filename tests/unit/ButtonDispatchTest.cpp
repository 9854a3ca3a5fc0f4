#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ButtonDispatch.h"
#include "remote/ReceiverPoll.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeProfileView.h"
#include "support/FakeReceiverLibrary.h"

namespace {

using Launches = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint8_t TvFmReady = 0xA3, PowerReady = 0xA7, VolumeUpReady = 0x8E, BlankReady = 0x9C;
constexpr std::uint8_t Power = 2, VolumeUp = 27;

class DispatchTest : public ::testing::Test {
protected:
    FakeProfileView view;
    ProfileList profiles{view};
    ApplicationTable applications;
    FakeDesktop desktop;
    FakeKeyboard keyboard;
    ButtonDispatch dispatch{profiles, applications, desktop, keyboard};

    // Adds profiles by name; the last one added is current.
    void AddProfiles(std::initializer_list<const char*> names) {
        for (const char* name : names) profiles.AddProfile(name);
    }
    void Press(std::uint8_t code, const std::string& caption) {
        desktop.Caption = caption;
        dispatch.DispatchCode(code, ReceiverInterface::ReadyFlag);
    }
    // The text typed so far, taken from the events: only letters matter here.
    std::string Typed() const {
        std::string text;
        for (const std::string& event : keyboard.Events)
            if (event.rfind("down ", 0) == 0) {
                const int key = std::stoi(event.substr(5));
                if (key >= 'A' && key <= 'Z') text += static_cast<char>(key - 'A' + 'a');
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
        table.LaunchWhileProfile = c.flag;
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

TEST_F(DispatchTest, CodeOfNoButtonStillFollows) {
    AddProfiles({"Player"});
    profiles.SetProfileKey(Power, "x");
    applications.SetProgramPath(Power, "app.exe");
    profiles.FollowCaption("nothing");
    dispatch.DispatchCode(0xA0, ReceiverInterface::ReadyFlag);  // no button has 0xA0
    desktop.Caption = "Music Player";
    dispatch.DispatchCode(0xA0, ReceiverInterface::ReadyFlag);
    EXPECT_EQ(profiles.CurrentLayout()->Name, "Player");
    EXPECT_TRUE(keyboard.Events.empty());
    EXPECT_TRUE(desktop.Launches.empty());
    // Blank has no plain code: in the plain interface its code names nothing.
    dispatch.DispatchCode(BlankReady, ReceiverInterface::Plain);
    EXPECT_TRUE(keyboard.Events.empty());
}

TEST_F(DispatchTest, PlainInterfaceMapsByThePlainCodes) {
    applications.SetProgramPath(Power, "power.exe");
    applications.SetProgramPath(25, "left.exe");
    desktop.Caption = "x";
    dispatch.DispatchCode(0x48, ReceiverInterface::Plain);
    dispatch.DispatchCode(0x00, ReceiverInterface::Plain);
    EXPECT_EQ(desktop.Launches, (Launches{{"power.exe", ""}, {"left.exe", ""}}));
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

TEST_F(DispatchTest, NestedPressDuringTypingCannotDisturbTheOuterSequence) {
    // The outer press types "abc" from profile Player. At its first yield a
    // nested press comes from another window: it follows Editor, types "x",
    // and deletes Player, whose sequence the outer press is typing.
    AddProfiles({"Player", "Editor"});
    profiles.SetProfileKey(VolumeUp, "x");
    profiles.SelectProfile(0);
    profiles.SetProfileKey(VolumeUp, "abc");
    bool nested = false;
    keyboard.OnYield = [&] {
        if (nested) return;
        nested = true;
        Press(VolumeUpReady, "Text Editor");
        profiles.DeleteProfile(0);
    };
    Press(VolumeUpReady, "Music Player");
    EXPECT_EQ(Typed(), "axbc");
    EXPECT_EQ(profiles.ProfileCount(), 1);
    EXPECT_EQ(dispatch.LastCaption, "Text Editor");
}

}  // namespace
