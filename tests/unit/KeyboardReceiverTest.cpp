// The keyboard's keys as the engine's third receiver: bound from [Keys] at
// start and saved, their taken presses carried out by the one dispatch,
// learning, the hook's need, and the snapshot the hook decides from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RemoteEngine.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"
#include "support/FakeProfileView.h"
#include "support/FakeReceiverLibrary.h"
#include "support/FakeSettingsFile.h"

using namespace telvo;
using namespace telvo::engine;
using namespace telvo::remote;

namespace {

const std::string Folder = "C:\\Telvo\\";
const std::string Path = Folder + "remote.ini";

const char* const PlayerWithKeys =
    "[Common]\r\nPrograms=2\r\n\r\n[Applications]\r\n\r\n"
    "[Prog0]\r\nProgname=Player\r\n21=pp\r\n\r\n"
    "[Prog1]\r\nProgname=Editor\r\n3=ee\r\n\r\n"
    "[Keys]\r\n21=_PLAY_\r\n3=z\r\n";

class Front : public KeyForegroundPort {
public:
    std::string Title;
    bool ModifierDown() override { return false; }
    KeyForegroundPort::Front WhatIsInFront() override { return KeyForegroundPort::Front::Other; }
    std::string_view Caption() override { return Title; }
    std::string Program;
    std::string_view ProgramName() override { return Program; }
};

// The sink as the Win32 side has it, without the message between.
class Sink : public KeyPressSink {
public:
    explicit Sink(KeyboardReceiver& keys) : keys_(keys) {}
    void Pressed(ButtonIndex button) override { keys_.CarryOut(button); }
    void Learned(PhysicalKey key) override { keys_.Learned(key); }

private:
    KeyboardReceiver& keys_;
};

// Counts what the layout is asked.
class CountingKeyboard : public FakeKeyboard {
public:
    int LayoutAsks = 0;
    std::uint16_t KeyForCharacter(std::uint8_t character) override {
        ++LayoutAsks;
        return FakeKeyboard::KeyForCharacter(character);
    }
};

class KeyboardReceiverTest : public ::testing::Test {
protected:
    FakeReceiverLibrary receiver;
    CountingKeyboard keyboard;
    FakeDesktop desktop;
    FakeSettingsFile files;
    FakeLircConnection lirc;
    FakeProfileView view;
    RemoteEngine engine{EnginePorts{receiver, keyboard, desktop, files, lirc, Folder}};
    Front front;
    Sink sink{engine.Keys()};
    int hookNeedChanges = 0;

    KeyboardReceiverTest() {
        engine.Profiles().AttachView(view);
        engine.Keys().OnHookNeededChanged = [this] { ++hookNeedChanges; };
    }
    bool Key(PhysicalKey key, bool up = false) {
        return engine.Keys().Decision().OnKey(HookKeyEvent{key, 0, up, false, 0}, front, sink);
    }
};

TEST_F(KeyboardReceiverTest, BoundAtStartTakenInTheProgramInFrontAndSaved) {
    files.Files[Path] = PlayerWithKeys;
    engine.Start();
    KeyboardReceiver& keys = engine.Keys();
    EXPECT_EQ(engine.Receivers()[2], &keys);
    EXPECT_EQ(keys.StateLine(), "Keyboard keys: 2 bound");
    EXPECT_EQ(keys.TipText(), "");
    EXPECT_TRUE(keys.NeedsHook());
    EXPECT_EQ(hookNeedChanges, 1);

    // Play in the player types its sequence, and the key is taken.
    desktop.Caption = front.Title = "Music Player";
    EXPECT_TRUE(Key({0xB3, true}));
    EXPECT_TRUE(Key({0xB3, true}, true));
    EXPECT_EQ(keyboard.PressedLettersAndDigits(), "pp");
    // z (the key of the layout at start) in the editor, a window the hook
    // sees before any press followed it.
    desktop.Caption = front.Title = "Text Editor";
    EXPECT_TRUE(Key({'Z', false}));
    EXPECT_EQ(keyboard.PressedLettersAndDigits(), "ppee");
    // Play in the editor does nothing there: it passes.
    EXPECT_FALSE(Key({0xB3, true}));

    KeyBindings learned = keys.Bindings();
    learned.Learn(34, *ParseKeyName("_F13_"));
    keys.SetBindings(learned);
    engine.Save();
    const std::string saved = files.Files.at(Path);
    EXPECT_NE(saved.find("[Keys]\r\n3=z\r\n21=_PLAY_\r\n34=_F13_\r\n\r\n"), std::string::npos) << saved;

    engine.Stop();
    EXPECT_FALSE(keys.NeedsHook());
    EXPECT_EQ(hookNeedChanges, 2);
    EXPECT_FALSE(Key({0xB3, true}));
    keys.CarryOut(21);
    EXPECT_EQ(keyboard.PressedLettersAndDigits(), "ppee");
}

TEST_F(KeyboardReceiverTest, WithoutKeysNoHookIsNeededAndTheLayoutIsNotAsked) {
    files.Files[Path] = "[Common]\r\nPrograms=0\r\n";
    engine.Start();
    EXPECT_EQ(keyboard.LayoutAsks, 0);
    EXPECT_FALSE(engine.Keys().NeedsHook());
    EXPECT_EQ(hookNeedChanges, 0);
    EXPECT_EQ(engine.Keys().StateLine(), "Keyboard keys: none bound");
    EXPECT_FALSE(engine.Keys().Decision().AnyBound());
}

TEST_F(KeyboardReceiverTest, ACharacterNamesTheKeyOfTheLayoutAtStart) {
    files.Files[Path] = PlayerWithKeys;
    engine.Start();
    keyboard.SetKey('z', 'Y');  // the user switches to a layout with z on Y
    engine.Keys().SetBindings(engine.Keys().Bindings());
    EXPECT_EQ(engine.Keys().Decision().ButtonOf({'Z', false}), 3);
    EXPECT_EQ(engine.Keys().Decision().ButtonOf({'Y', false}), NoButton);
}

TEST_F(KeyboardReceiverTest, LearningNamesTheKeyAndNeedsTheHookMeanwhile) {
    engine.Start();
    KeyboardReceiver& keys = engine.Keys();
    std::vector<std::string> learned;
    ASSERT_TRUE(keys.StartLearning([&](KeyName name) { learned.push_back(FormatKeyName(name)); }));
    EXPECT_TRUE(keys.NeedsHook());
    EXPECT_EQ(keys.StateLine(), "Keyboard keys: none bound, learning");
    // A key with no name of its own: the learning waits for the next.
    keys.Learned({0xE8, false});
    EXPECT_TRUE(keys.Learning());
    EXPECT_TRUE(keys.Decision().Learning());
    keys.Learned({'F', false});
    EXPECT_EQ(learned, (std::vector<std::string>{"f"}));
    EXPECT_FALSE(keys.Learning());
    // The learned key's hold may go on: the hook stays until the bindings
    // are set.
    EXPECT_TRUE(keys.NeedsHook());
    keys.SetBindings(KeyBindings());
    EXPECT_FALSE(keys.NeedsHook());

    // Cancelled: a key the hook took meanwhile is told to nobody.
    ASSERT_TRUE(keys.StartLearning([&](KeyName name) { learned.push_back(FormatKeyName(name)); }));
    keys.CancelLearning();
    EXPECT_FALSE(keys.Decision().Learning());
    keys.Learned({'G', false});
    EXPECT_EQ(learned.size(), 1u);
    EXPECT_FALSE(keys.NeedsHook());

    // Without the hook nothing is learned, and the state says why.
    keys.SetHookFailed(true);
    EXPECT_FALSE(keys.CanLearn());
    EXPECT_NE(keys.WhyNotLearn(), "");
    EXPECT_FALSE(keys.StartLearning([](KeyName) {}));
    KeyBindings one;
    one.Set(0, ParseKeyName("_F13_"));
    keys.SetBindings(one);
    EXPECT_EQ(keys.StateLine(), "Keyboard keys: 1 bound, the keyboard hook is not installed");
    EXPECT_EQ(keys.TipText(), "Keys: the keyboard hook is not installed");
}

// The hook decides from the snapshot: it follows the window and the user's
// choice of a profile, but a press in an unchanged window publishes nothing.
TEST_F(KeyboardReceiverTest, TheSnapshotFollowsTheWindowAndTheChosenProfile) {
    files.Files[Path] = PlayerWithKeys;
    engine.Start();
    EXPECT_EQ(engine.Snapshot()->CurrentProfile, 0);
    EXPECT_EQ(engine.Snapshot()->LastCaption, "");

    desktop.Caption = "Text Editor";
    engine.Keys().CarryOut(3);
    EXPECT_EQ(engine.Snapshot()->CurrentProfile, 1);
    EXPECT_EQ(engine.Snapshot()->LastCaption, "Text Editor");
    const std::shared_ptr<const PressSnapshot> afterFollow = engine.Snapshot();
    engine.Keys().CarryOut(3);
    EXPECT_EQ(engine.Snapshot(), afterFollow);

    desktop.Caption = "Calculator";
    engine.Keys().CarryOut(3);
    EXPECT_EQ(engine.Snapshot()->CurrentProfile, -1);
    EXPECT_EQ(engine.Snapshot()->LastCaption, "Calculator");

    engine.Profiles().SelectProfile(0);
    EXPECT_EQ(engine.Snapshot()->CurrentProfile, 0);
    // Play in the calculator now types the chosen profile's sequence.
    front.Title = "Calculator";
    EXPECT_TRUE(Key({0xB3, true}));
}

// A profile renamed after a program file: the snapshot says so, carries the
// program of each follow, and the hook takes a key in that program's window
// whatever its caption.
TEST_F(KeyboardReceiverTest, TheSnapshotCarriesTheProgramOfTheFollow) {
    files.Files[Path] = PlayerWithKeys;
    engine.Start();
    EXPECT_FALSE(engine.Snapshot()->ByProgram);
    engine.Profiles().SelectProfile(1);
    engine.Profiles().RenameCurrentProfile("editor.exe");
    EXPECT_TRUE(engine.Snapshot()->ByProgram);

    front.Title = "notes.txt";
    front.Program = "Editor.exe";
    EXPECT_TRUE(Key({'Z', false}));
    EXPECT_TRUE(Key({'Z', false}, true));
    desktop.Caption = "notes.txt";
    desktop.Program = "Editor.exe";
    engine.Keys().CarryOut(3);
    EXPECT_EQ(engine.Snapshot()->LastProgram, "Editor.exe");
    EXPECT_EQ(engine.Snapshot()->CurrentProfile, 1);
    front.Program = "other.exe";
    EXPECT_FALSE(Key({'Z', false}));
}

}  // namespace
