// The activity log: the lines the dispatch's decisions make (every outcome,
// every way a profile is found, every receiver), the holds, the dropped
// presses, the few words of the press display, and the ring itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Activity.h"
#include "engine/ButtonDispatch.h"
#include "remote/LircReceiver.h"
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

constexpr std::uint8_t VolumeUpReady = 0x8E, PowerReady = 0xA7, BlankReady = 0x9C, OneReady = 0x98;
constexpr ButtonIndex Power = 2, One = 3, Blank = 24, VolumeUp = 27;

class StepClock : public ClockPort {
public:
    ClockTime Now() override {
        ClockTime time{13, 4, 5, static_cast<std::uint16_t>(ms)};
        ms += 7;
        return time;
    }
    int ms = 1;
};

class ActivityTest : public ::testing::Test {
protected:
    FakeProfileView view;
    ProfileList profiles{view};
    ApplicationTable applications;
    FakeKeyboard keyboard;
    FakeDesktop desktop;
    ButtonDispatch dispatch{profiles, applications, desktop, keyboard};
    ActivityLog log;

    ActivityTest() {
        dispatch.Activity = &log;
        profiles.OnChanged = [this] { dispatch.ProfilesChanged(); };
    }
    void Press(std::uint8_t code, const std::string& caption) {
        desktop.Caption = caption;
        dispatch.DispatchCode(code, ReceiverInterface::ReadyFlag);
    }
    // The lines without their times.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < log.Size(); ++i) lines.push_back(ActivityLine(log.At(i)).substr(14));
        return lines;
    }
};

TEST_F(ActivityTest, EveryOutcomeOfACardPress) {
    profiles.AddProfile("VLC");
    profiles.SetProfileKey(VolumeUp, "_CTRLDN_s_CTRLUP_Hello");
    applications.SetProgramPath(Power, "C:\\Games\\winmine.exe");
    Press(VolumeUpReady, "clip.mkv - VLC media player");  // follows: VLC by caption
    Press(PowerReady, "clip.mkv - VLC media player");     // a program, EPAR off
    Press(BlankReady, "clip.mkv - VLC media player");     // nothing at all
    Press(PowerReady, "Untitled - Notepad");              // no profile: launched
    Press(BlankReady, "Untitled - Notepad");
    profiles.SelectProfile(0);  // chosen by hand in the same window
    Press(VolumeUpReady, "Untitled - Notepad");
    applications.SetLaunchWhileProfile(true);
    Press(PowerReady, "Untitled - Notepad");
    Press(0x80 | 0x3F, "Untitled - Notepad");  // 0xBF names no button
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "card 0x8E; Volume +; VLC, by caption; typed _CTRLDN_s_CTRLUP_Hello",
                           "card 0xA7; Power; VLC, by caption; nothing: no sequence, and \"Enable, if profile "
                           "application is running\" is off",
                           "card 0x9C; Blank; VLC, by caption; nothing: no sequence and no program",
                           "card 0xA7; Power; no profile; launched C:\\Games\\winmine.exe",
                           "card 0x9C; Blank; no profile; nothing: no sequence and no program",
                           "card 0x8E; Volume +; VLC, chosen in the main window; typed _CTRLDN_s_CTRLUP_Hello",
                           "card 0xA7; Power; VLC, chosen in the main window; launched C:\\Games\\winmine.exe",
                           "card 0xBF; nothing: it drives no button",
                       }));
}

// The profile the follow found, chosen again by hand after another: chosen.
TEST_F(ActivityTest, AProfileChosenAgainIsNoLongerByCaption) {
    profiles.AddProfile("VLC");
    Press(BlankReady, "VLC");
    profiles.AddProfile("Other");
    profiles.SelectProfile(0);
    Press(BlankReady, "VLC");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "card 0x9C; Blank; VLC, by caption; nothing: no sequence and no program",
                           "card 0x9C; Blank; VLC, chosen in the main window; nothing: no sequence and no program",
                       }));
}

// A profile named after the program in front, whatever the caption says.
TEST_F(ActivityTest, AProfileFoundByItsProgramSaysSo) {
    profiles.AddProfile("Editor");
    profiles.AddProfile("vlc.exe");
    desktop.Program = "VLC.EXE";
    Press(BlankReady, "holiday.mkv");
    Press(BlankReady, "Notes - Editor");  // the caption's profile comes first in the list
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "card 0x9C; Blank; vlc.exe, by program; nothing: no sequence and no program",
                           "card 0x9C; Blank; Editor, by caption; nothing: no sequence and no program",
                       }));
}

TEST_F(ActivityTest, PressesOfLircAndKeysSayWhatWasHeard) {
    profiles.AddProfile("Player");
    profiles.SetProfileKey(VolumeUp, "+");
    desktop.Caption = "Music Player";
    const ButtonIndex buttons[] = {VolumeUp, Blank};
    const PressSource sources[] = {PressSource::Lirc("KEY_VOLUMEUP", "myremote"), PressSource::Key("_PLAY_")};
    dispatch.DispatchButtons(buttons, sources);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "LIRC KEY_VOLUMEUP myremote; Volume +; Player, by caption; typed +",
                           "key _PLAY_; Blank; Player, by caption; nothing: no sequence and no program",
                       }));
}

TEST_F(ActivityTest, APressBeyondEightWaitingIsToldAsDropped) {
    profiles.AddProfile("Player");
    profiles.SetProfileKey(VolumeUp, "abc");
    profiles.SetProfileKey(One, "x");
    bool delivered = false;
    keyboard.OnYield = [&] {
        if (delivered) return;
        delivered = true;
        for (int press = 0; press < 9; ++press) Press(OneReady, "Music Player");
    };
    Press(VolumeUpReady, "Music Player");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u + 1u + ButtonDispatch::MaxWaitingPresses);
    EXPECT_EQ(lines[0], "card 0x8E; Volume +; Player, by caption; typed abc");
    // The ninth is dropped while the first types, before the eight are carried out.
    EXPECT_EQ(lines[1], "card 0x98; 1; dropped: 8 presses were waiting");
    EXPECT_EQ(lines[2], "card 0x98; 1; Player, by caption; typed x");
}

TEST_F(ActivityTest, TheTimeOfEachLine) {
    StepClock clock;
    log.SetClock(clock);
    Press(BlankReady, "a");
    Press(BlankReady, "a");
    EXPECT_EQ(ActivityLine(log.At(0)).substr(0, 14), "13:04:05.001  ");
    EXPECT_EQ(ActivityLine(log.At(1)).substr(0, 14), "13:04:05.008  ");
    EXPECT_EQ(TimeText({0, 0, 9, 999}), "00:00:09.999");
}

TEST_F(ActivityTest, ShortOutcomeTexts) {
    profiles.AddProfile("VLC");
    profiles.SetProfileKey(VolumeUp, "+");
    applications.SetProgramPath(Power, "C:\\Games\\winmine.exe");
    std::vector<std::string> texts;
    log.OnActivity([&](const ActivityEvent& event) { texts.push_back(ShortOutcomeText(event)); });
    Press(VolumeUpReady, "VLC");
    Press(BlankReady, "VLC");
    Press(PowerReady, "Notepad");
    Press(BlankReady, "Notepad");
    Press(0xBF, "Notepad");
    EXPECT_EQ(texts, (std::vector<std::string>{"Volume +: typed in VLC", "Blank: nothing to do in VLC",
                                               "Power: started winmine.exe", "Blank: nothing to do", ""}));
}

TEST(ActivityLogTest, KeepsTheLastTwoHundredAndTellsListeners) {
    ActivityLog log;
    int told = 0;
    const ActivityLog::ListenerId id = log.OnActivity([&](const ActivityEvent&) { ++told; });
    for (int i = 0; i < 205; ++i)
        log.Record(ActivityKind::HoldRepeats, [i](ActivityEvent& event) {
            event.Button = 0;
            event.Count = i;
        });
    EXPECT_EQ(log.Size(), ActivityCapacity);
    EXPECT_EQ(log.At(0).Count, 5);
    EXPECT_EQ(log.At(ActivityCapacity - 1).Count, 204);
    EXPECT_EQ(told, 205);
    log.RemoveListener(id);
    log.Clear();
    EXPECT_EQ(log.Size(), 0u);
    log.Record(ActivityKind::Dropped, [](ActivityEvent& event) { event.Button = Power; });
    EXPECT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.At(0).Count, 0);  // a slot reused starts empty
    EXPECT_EQ(log.Total(), 206u);
    EXPECT_EQ(told, 205);
}

// Holds whose repeats pressed nothing: one report per hold, with the count.
TEST(ActivityHoldTest, CardHoldsReportTheirSwallowedRepeats) {
    FakeReceiverLibrary library;
    std::vector<std::string> pressed, held;
    ReceiverPoll poll(library, [&](std::uint8_t code, ReceiverInterface) { pressed.push_back(std::to_string(code)); });
    poll.OnHoldRepeats = [&](std::uint8_t code, ReceiverInterface, int repeats) {
        held.push_back(std::to_string(code) + " x" + std::to_string(repeats));
    };
    poll.BindReceiver();
    // A hold of six ticks: a press, three swallowed, two presses; then idle.
    for (int i = 0; i < 6; ++i) library.Readings.push_back({1, VolumeUpReady});
    library.Readings.push_back({0, 0});
    // With key-repeat disabled: one press and four swallowed, ended by another button.
    for (int i = 0; i < 5; ++i) library.Readings.push_back({1, PowerReady});
    library.Readings.push_back({1, BlankReady});
    library.Readings.push_back({0, 0});
    for (int i = 0; i < 7; ++i) poll.Button1Click(false);
    for (int i = 0; i < 7; ++i) poll.Button1Click(true);
    EXPECT_EQ(pressed.size(), 3u + 2u);
    EXPECT_EQ(held, (std::vector<std::string>{"142 x3", "167 x4"}));  // a one-tick hold tells nothing
}

TEST(ActivityHoldTest, LircHoldsReportTheirSwallowedRepeatsAndWhereEachPressCameFrom) {
    LircReceiver receiver;
    std::vector<ButtonIndex> presses;
    LircReadNotes notes;
    const auto line = [](int count, const char* button) {
        return "0000000000eab154 0" + std::to_string(count) + " " + button + " myremote\n";
    };
    std::uint64_t now = 1000;
    for (int count = 0; count < 6; ++count, now += 15) receiver.Receive(line(count, "KEY_VOLUMEUP"), now, {}, presses, &notes);
    receiver.Receive(line(0, "KEY_MUTE"), now, {}, presses, &notes);
    receiver.Receive(line(0, "KEY_NOTHING_BOUND"), now, {}, presses, &notes);
    ASSERT_EQ(notes.Unbound.size(), 1u);
    EXPECT_EQ(notes.Unbound[0].Text(), "LIRC KEY_NOTHING_BOUND myremote");
    ASSERT_EQ(presses.size(), notes.Sources.size());
    ASSERT_EQ(notes.Sources.size(), 2u);  // the hold's first line and the mute
    EXPECT_EQ(notes.Sources[0].Text(), "LIRC KEY_VOLUMEUP myremote");
    EXPECT_EQ(notes.Sources[1].Text(), "LIRC KEY_MUTE myremote");
    ASSERT_EQ(notes.HoldEnds.size(), 1u);
    EXPECT_EQ(notes.HoldEnds[0].Button, VolumeUp);
    EXPECT_EQ(notes.HoldEnds[0].Repeats, 5);  // three swallowed, two too soon for 10 per second
}

TEST(PressSourceTest, TextsAndCutNames) {
    EXPECT_EQ(PressSource::Card(0x8E).Text(), "card 0x8E");
    EXPECT_EQ(PressSource::Card(0x05).Text(), "card 0x05");
    EXPECT_EQ(PressSource::Key("_PLAY_").Text(), "key _PLAY_");
    EXPECT_EQ(PressSource::Lirc("KEY_OK", "").Text(), "LIRC KEY_OK");
    const std::string longName(300, 'A');
    EXPECT_EQ(PressSource::Lirc(longName, "r").NameText(), std::string(PressSource::NameSize - 1, 'A'));
}

}  // namespace
