// The keyboard hook's decision: which key events are taken, which presses
// they make (the taking rule, the hold rule, the program's own keys,
// learning), and the watchdog that installs a removed hook again.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/KeyDecision.h"

using namespace telvo::engine;
using namespace telvo::remote;

namespace {

using Front = KeyForegroundPort::Front;

class FakeFront : public KeyForegroundPort {
public:
    bool Modifier = false;
    Front InFront = Front::Other;
    std::string Title = "Music Player";
    int Asked = 0;  // calls of any kind
    bool ModifierDown() override { return ++Asked, Modifier; }
    Front WhatIsInFront() override { return ++Asked, InFront; }
    std::string_view Caption() override { return ++Asked, Title; }
    std::string Program = "player.exe";
    int ProgramReads = 0;
    std::string_view ProgramName() override { return ++Asked, ++ProgramReads, Program; }
};

class RecordingSink : public KeyPressSink {
public:
    std::vector<int> Presses;
    std::vector<PhysicalKey> LearnedKeys;
    void Pressed(ButtonIndex button) override { Presses.push_back(button); }
    void Learned(PhysicalKey key) override { LearnedKeys.push_back(key); }
    std::vector<int> Idle;  // each ended hold's repeats that pressed nothing
    void HeldWithoutPress(ButtonIndex, int repeats) override { Idle.push_back(repeats); }
};

constexpr PhysicalKey F13{0x7C, false}, Play{0xB3, true}, Letter{'F', false}, Shift{0xA0, false},
    Escape{0x1B, false};
constexpr ButtonIndex PlayButton = 21, ProgramButton = 7, EditorButton = 3;

// Two profiles; Player (current, last followed) has a sequence for Play,
// Editor one for button 3; button 7 has a program.
PressSnapshot TwoProfiles() {
    PressSnapshot snapshot;
    snapshot.Profiles.push_back({"Player", {}});
    snapshot.Profiles[0].Sequences.set(PlayButton);
    snapshot.Profiles.push_back({"Editor", {}});
    snapshot.Profiles[1].Sequences.set(EditorButton);
    snapshot.Programs.set(ProgramButton);
    snapshot.CurrentProfile = 0;
    snapshot.LastCaption = "Music Player";
    return snapshot;
}

TEST(KeyTaking, APressActsWhereTheFollowFindsASequenceOrTheTableAProgram) {
    const struct {
        const char* caption;
        ButtonIndex button;
        bool epar;
        int current;  // the snapshot's current profile
        bool acts;
    } cases[] = {
        {"Music Player", PlayButton, false, 0, true},       // the current profile's sequence
        {"Music Player", EditorButton, false, 0, false},    // none in it, and no program
        {"Music Player", ProgramButton, false, 0, false},   // a profile is current: no program without EPAR
        {"Music Player", ProgramButton, true, 0, true},     // with EPAR
        {"Text Editor", EditorButton, false, 0, true},      // the follow, evaluated for the new caption
        {"Text Editor", PlayButton, false, 0, false},
        {"Calculator", ProgramButton, false, 0, true},      // no profile there: the program
        {"Calculator", PlayButton, false, 0, false},
        {"", ProgramButton, false, 0, true},                // no caption names no profile
        // The same caption: no follow, the profile the user chose counts.
        {"Music Player", EditorButton, false, 1, true},
        {"Music Player", PlayButton, false, 1, false},
        {"Music Player", PlayButton, false, -1, false},
        {"Music Player", ProgramButton, false, -1, true},
        {"Music Player", NoButton, true, 0, false},
    };
    for (const auto& c : cases) {
        PressSnapshot snapshot = TwoProfiles();
        snapshot.LaunchWhileProfile = c.epar;
        snapshot.CurrentProfile = c.current;
        EXPECT_EQ(WouldAct(snapshot, c.caption, "player.exe", c.button), c.acts)
            << c.caption << ", button " << int(c.button) << ", EPAR " << c.epar << ", current " << c.current;
    }
    // Without profiles no caption changes anything.
    PressSnapshot programsOnly;
    programsOnly.Programs.set(ProgramButton);
    EXPECT_TRUE(WouldAct(programsOnly, "Music Player", "", ProgramButton));
    EXPECT_FALSE(WouldAct(programsOnly, "Music Player", "", PlayButton));
}

// Player (current, followed in "Music Player" of player.exe) and a profile
// named after vlc.exe with a sequence for button 3.
PressSnapshot WithProgramProfile() {
    PressSnapshot snapshot = TwoProfiles();
    snapshot.Profiles[1].Name = "VLC.exe";
    snapshot.ByProgram = true;
    snapshot.LastProgram = "player.exe";
    return snapshot;
}

TEST(KeyTaking, TheFollowMatchesByProgramAsTheDispatchDoes) {
    const struct {
        const char* caption;
        const char* program;
        ButtonIndex button;
        bool acts;
    } cases[] = {
        {"Music Player", "player.exe", EditorButton, false},  // nothing moved: Player stays
        {"Music Player", "vlc.exe", PlayButton, true},        // moved: Player, first in the list, by caption
        {"Music Player", "vlc.exe", EditorButton, false},
        {"A film", "vlc.exe", EditorButton, true},            // by program, any caption
        {"", "vlc.exe", EditorButton, true},                  // an empty one too
        {"A film", "", EditorButton, false},                  // unreadable: by caption only
        {"A film", "", ProgramButton, true},
        {"A film", "vlc.exe.bak", EditorButton, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WouldAct(WithProgramProfile(), c.caption, c.program, c.button), c.acts)
            << c.caption << " / " << c.program << ", button " << int(c.button);
    }
    // The same caption as the last follow, in another program: the follow
    // runs for the program alone.
    PressSnapshot film = WithProgramProfile();
    film.LastCaption = "A film";
    film.LastProgram = "mpv.exe";
    film.CurrentProfile = -1;
    EXPECT_TRUE(WouldAct(film, "A film", "vlc.exe", EditorButton));
    EXPECT_FALSE(WouldAct(film, "A film", "mpv.exe", EditorButton));
    // Without a profile named after a program, the program never counts.
    PressSnapshot captionsOnly = TwoProfiles();
    captionsOnly.LastProgram = "player.exe";
    EXPECT_FALSE(WouldAct(captionsOnly, "Music Player", "vlc.exe", EditorButton));
}

// One key event: a press or release of a key at a time, or the program's own.
struct Event {
    PhysicalKey Key;
    bool Up = false;
    std::uint32_t Time = 0;
    bool Own = false;
};
Event Down(PhysicalKey key, std::uint32_t time = 0) { return {key, false, time, false}; }
Event Up(PhysicalKey key, std::uint32_t time = 0) { return {key, true, time, false}; }
Event OwnDown(PhysicalKey key) { return {key, false, 0, true}; }
Event OwnUp(PhysicalKey key) { return {key, true, 0, true}; }

class KeyDecisionTest : public ::testing::Test {
protected:
    PressSnapshotSlot snapshots;
    KeyDecision decision{snapshots};
    FakeFront front;
    RecordingSink sink;

    KeyDecisionTest() {
        snapshots.Publish(std::make_shared<const PressSnapshot>(TwoProfiles()));
        KeyBindings bindings;
        bindings.Set(PlayButton, ParseKeyName("_PLAY_"));
        bindings.Set(EditorButton, ParseKeyName("_F13_"));
        struct NoLayout : telvo::keys::KeyboardLayoutPort {
            std::uint16_t KeyForCharacter(std::uint8_t) override { return 0xFFFF; }
            std::uint8_t PlainCharacterOfKey(std::uint8_t) override { return 0; }
        } layout;
        decision.SetTable(KeyTable::Build(bindings, layout));
        decision.SetRepeatRule({10, false});
    }

    // What each event got: T taken, - passed.
    std::string Feed(const std::vector<Event>& events) {
        std::string outcome;
        for (const Event& e : events) {
            const HookKeyEvent event{e.Key, 0, e.Up, e.Own, e.Time};
            outcome += decision.OnKey(event, front, sink) ? 'T' : '-';
        }
        return outcome;
    }
};

TEST_F(KeyDecisionTest, ABoundKeyIsTakenWholeOnlyWhereItsButtonActsWithNoModifierAndNoWindowOfOurs) {
    const struct {
        const char* what;
        PhysicalKey key;
        std::string caption;
        bool modifier;
        Front inFront;
        const char* outcome;  // press, 2 repeats, release
        std::vector<int> presses;
    } cases[] = {
        {"sequence", Play, "Music Player", false, Front::Other, "TTTT", {PlayButton}},
        {"nothing there", Play, "Text Editor", false, Front::Other, "----", {}},
        {"followed profile", F13, "Text Editor", false, Front::Other, "TTTT", {EditorButton}},
        {"Ctrl, Alt or Windows down", Play, "Music Player", true, Front::Other, "----", {}},
        {"a window of ours", Play, "Music Player", false, Front::OwnWindow, "----", {}},
        {"the Receiver window", Play, "Music Player", false, Front::ReceiverWindow, "----", {}},
        {"unbound", Letter, "Music Player", false, Front::Other, "----", {}},
    };
    for (const auto& c : cases) {
        front.Title = c.caption;
        front.Modifier = c.modifier;
        front.InFront = c.inFront;
        sink.Presses.clear();
        EXPECT_EQ(Feed({Down(c.key, 0), Down(c.key, 30), Down(c.key, 60), Up(c.key, 90)}), c.outcome) << c.what;
        EXPECT_EQ(sink.Presses, c.presses) << c.what;
    }
    // The decision holds for the repeats and the release: a modifier or a
    // window that comes meanwhile changes nothing.
    front = FakeFront();
    sink.Presses.clear();
    EXPECT_EQ(Feed({Down(Play, 0)}), "T");
    front.Modifier = true;
    front.InFront = Front::OwnWindow;
    EXPECT_EQ(Feed({Down(Play, 30), Up(Play, 60)}), "TT");
    front.Modifier = false;
    front.InFront = Front::Other;
    front.Title = "Text Editor";
    EXPECT_EQ(Feed({Down(Play, 100)}), "-");
    front.Title = "Music Player";
    EXPECT_EQ(Feed({Down(Play, 130), Up(Play, 160)}), "--");
    // A press with a program of the table behind it.
    snapshots.Publish(std::make_shared<const PressSnapshot>([] {
        PressSnapshot snapshot = TwoProfiles();
        snapshot.Programs.set(EditorButton + 0);
        snapshot.Profiles[1].Sequences.reset();
        snapshot.CurrentProfile = -1;
        snapshot.LastCaption = "Calculator";
        return snapshot;
    }()));
    front.Title = "Calculator";
    EXPECT_EQ(Feed({Down(F13, 200), Up(F13, 230)}), "TT");
    EXPECT_EQ(sink.Presses, (std::vector<int>{PlayButton, EditorButton}));
}

TEST_F(KeyDecisionTest, TheProgramInFrontIsReadOnlyForABoundKeyWhileAProfileIsNamedAfterOne) {
    front.Title = "A film";
    front.Program = "vlc.exe";
    EXPECT_EQ(Feed({Down(F13), Up(F13), Down(Letter), Up(Letter)}), "----");
    EXPECT_EQ(front.ProgramReads, 0);
    snapshots.Publish(std::make_shared<const PressSnapshot>(WithProgramProfile()));
    EXPECT_EQ(Feed({Down(Letter), Up(Letter)}), "--");
    EXPECT_EQ(front.ProgramReads, 0);
    EXPECT_EQ(Feed({Down(F13), Up(F13)}), "TT");
    EXPECT_EQ(front.ProgramReads, 1);
    EXPECT_EQ(sink.Presses, (std::vector<int>{EditorButton}));
}

TEST_F(KeyDecisionTest, AnUnboundKeyAsksNothingAndIsNeverKept) {
    EXPECT_EQ(Feed({Down(Letter), Down(Letter), Up(Letter), Down(Shift), Up(Shift)}), "-----");
    EXPECT_EQ(front.Asked, 0);
    EXPECT_TRUE(sink.Presses.empty());
}

TEST_F(KeyDecisionTest, HoldingRepeatsAfterThreeRepeatsAtTheRepeatCountsPace) {
    const struct {
        const char* what;
        RepeatRule rule;
        std::vector<Event> events;
        int presses;
        std::vector<int> idle;  // told at each hold's end: its repeats that pressed nothing
    } cases[] = {
        // 10 per second: 100 ms apart, counted from the hold's last press.
        {"count 10",
         {10, false},
         {Down(Play, 0), Down(Play, 30), Down(Play, 60), Down(Play, 90), Down(Play, 99), Down(Play, 100),
          Down(Play, 130), Down(Play, 199), Down(Play, 200), Up(Play, 210)},
         3, {6}},
        {"count 1: a second", {1, false}, {Down(Play, 0), Down(Play, 1), Down(Play, 2), Down(Play, 3), Down(Play, 999),
                                           Down(Play, 1000), Down(Play, 1999), Down(Play, 2000)}, 3, {5}},
        {"disabled: one press per hold", {20, true},
         {Down(Play, 0), Down(Play, 100), Down(Play, 200), Down(Play, 300), Down(Play, 400), Down(Play, 500),
          Up(Play, 600), Down(Play, 700), Down(Play, 800)},
         2, {5, 1}},
        // The release ends the hold: the next press presses at once, and
        // its three repeats press nothing however late they come.
        {"release", {10, false}, {Down(Play, 0), Up(Play, 10), Down(Play, 20), Down(Play, 500), Down(Play, 900),
                                  Down(Play, 1300), Down(Play, 1700)}, 3, {3}},
        // A press of another key (unbound, too) ends the hold: the held
        // key's next press is a new press.
        {"another key", {10, false}, {Down(Play, 0), Down(Play, 30), Down(Letter, 40), Down(Play, 50), Down(Play, 60)}, 2, {1, 1}},
        // Ticks wrap: the pace counts across it; a time before the last
        // press presses nothing.
        {"wrap", {10, false}, {Down(Play, 0xFFFFFFC0u), Down(Play, 0xFFFFFFD0u), Down(Play, 0xFFFFFFE0u),
                               Down(Play, 0xFFFFFFF0u), Down(Play, 0x30u), Down(Play, 0x40u)}, 2, {4}},
        {"time back", {10, false}, {Down(Play, 5000), Down(Play, 5010), Down(Play, 5020), Down(Play, 5030),
                                    Down(Play, 100), Down(Play, 4000)}, 1, {5}},
    };
    for (const auto& c : cases) {
        decision.SetRepeatRule(c.rule);
        sink.Presses.clear();
        sink.Idle.clear();
        Feed(c.events);
        Feed({Up(Play, 0)});
        EXPECT_EQ(static_cast<int>(sink.Presses.size()), c.presses) << c.what;
        EXPECT_EQ(sink.Idle, c.idle) << c.what;
    }
}

TEST_F(KeyDecisionTest, TheProgramsOwnKeysPassAndLeaveTheHoldAsItWas) {
    // A sequence that types the bound key itself, typed while the remote
    // holds it: its events pass and press nothing; the hold goes on.
    EXPECT_EQ(Feed({Down(Play, 0), OwnDown(Play), OwnUp(Play), Down(Play, 10), Down(Play, 20), Down(Play, 30),
                    Down(Play, 200), Up(Play, 210)}),
              "T--TTTTT");
    EXPECT_EQ(sink.Presses, (std::vector<int>{PlayButton, PlayButton}));
    sink.Presses.clear();
    EXPECT_EQ(Feed({OwnDown(Play), OwnDown(Play), OwnUp(Play)}), "---");
    EXPECT_TRUE(sink.Presses.empty());
}

TEST_F(KeyDecisionTest, LearningTakesTheNextKeyInTheReceiverWindowWithItsWholeHold) {
    front.InFront = Front::ReceiverWindow;
    decision.SetLearning(true);
    // Modifiers, locks and Escape pass; a key under Ctrl passes (Alt+L is
    // the window's Learn).
    EXPECT_EQ(Feed({Down(Shift), Up(Shift), Down(Escape), Up(Escape)}), "----");
    front.Modifier = true;
    EXPECT_EQ(Feed({Down(Letter), Up(Letter)}), "--");
    front.Modifier = false;
    EXPECT_TRUE(decision.Learning());
    // The key, its repeats and its release: taken, nothing pressed.
    EXPECT_EQ(Feed({Down(Letter, 0), Down(Letter, 30), Down(Letter, 60), Down(Letter, 90), Down(Letter, 500),
                    Up(Letter, 510)}),
              "TTTTTT");
    ASSERT_EQ(sink.LearnedKeys.size(), 1u);
    EXPECT_EQ(sink.LearnedKeys[0], Letter);
    EXPECT_FALSE(decision.Learning());
    EXPECT_TRUE(sink.Presses.empty());
    // Learned once: the next key is the window's again.
    EXPECT_EQ(Feed({Down(Letter), Up(Letter)}), "--");

    // A bound key is learned too, and presses nothing.
    decision.SetLearning(true);
    EXPECT_EQ(Feed({Down(Play, 0), Down(Play, 30), Up(Play, 60)}), "TTT");
    EXPECT_EQ(sink.LearnedKeys.size(), 2u);
    EXPECT_TRUE(sink.Presses.empty());

    // Never a key typed into another window: there a bound key is decided
    // as ever, an unbound one passes.
    decision.SetLearning(true);
    front.InFront = Front::Other;
    EXPECT_EQ(Feed({Down(Letter), Up(Letter), Down(Play), Up(Play)}), "--TT");
    EXPECT_EQ(sink.LearnedKeys.size(), 2u);
    EXPECT_EQ(sink.Presses, (std::vector<int>{PlayButton}));
    EXPECT_TRUE(decision.Learning());
}

class FakeHook : public KeyHookPort {
public:
    std::uint32_t LastInput = 0;
    bool Fails = false;
    int Installs = 0, Removes = 0;
    bool Install() override { return ++Installs, !Fails; }
    void Remove() override { ++Removes; }
    std::uint32_t LastInputTime() override { return LastInput; }
};

TEST(HookWatchdog, InputTheHookDidNotSeeInstallsItAgain) {
    const struct {
        const char* what;
        std::uint32_t start, lastCall, lastInput, check;
        bool reinstalled;
    } cases[] = {
        {"the hook saw the last input", 1000, 5000, 5000, 9000, false},
        {"input since, unseen", 1000, 5000, 6000, 9000, true},
        {"input just now: it may still reach the hook", 1000, 5000, 8500, 9000, false},
        {"no input at all since the start", 1000, 1000, 900, 9000, false},
        {"across the wrap", 0xFFFFF000u, 0xFFFFFF00u, 0x100u, 0x2000u, true},
        {"the hook called across the wrap", 0xFFFFF000u, 0x100u, 0xFFFFFF00u, 0x2000u, false},
    };
    for (const auto& c : cases) {
        FakeHook port;
        HookWatchdog watchdog(port);
        EXPECT_TRUE(watchdog.Start(c.start));
        watchdog.HookCalled(c.lastCall);
        port.LastInput = c.lastInput;
        EXPECT_EQ(watchdog.Check(c.check), c.reinstalled) << c.what;
        EXPECT_EQ(port.Installs, c.reinstalled ? 2 : 1) << c.what;
        // Once in again, the same input is not seen as new.
        if (c.reinstalled) EXPECT_FALSE(watchdog.Check(c.check + HookWatchdogIntervalMs)) << c.what;
    }

    // A hook that cannot be installed is tried again at every check; a
    // stopped one is removed and left alone.
    FakeHook port;
    port.Fails = true;
    HookWatchdog watchdog(port);
    EXPECT_FALSE(watchdog.Start(0));
    EXPECT_FALSE(watchdog.Check(2000));
    port.Fails = false;
    EXPECT_TRUE(watchdog.Check(4000));
    EXPECT_TRUE(watchdog.Installed());
    EXPECT_EQ(port.Installs, 3);
    watchdog.Stop();
    EXPECT_EQ(port.Removes, 1);
    port.LastInput = 9000;
    EXPECT_FALSE(watchdog.Check(20000));
    EXPECT_EQ(port.Installs, 3);
}

}  // namespace
