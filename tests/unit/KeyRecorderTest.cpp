// Recording: what a window learns of the user's keys, turned into the
// notation; and that notation, typed back by the synthesiser, gives the
// same key presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/KeyNotation.h"
#include "keys/KeyRecorder.h"
#include "keys/Sendkey2.h"
#include "support/FakeKeyboard.h"

using namespace telvo::keys;

namespace {

// What a window sees of one key, as its messages arrive.
struct Event {
    enum Kind { Down, Up, Char, Dead, Missed, FocusLost } kind;
    int key = 0;       // virtual key of Down and Up
    std::string text;  // the character of Char
};

Event Dn(int key) { return {Event::Down, key, {}}; }
Event Up(int key) { return {Event::Up, key, {}}; }
Event Ch(std::string text) { return {Event::Char, 0, std::move(text)}; }
Event DeadKey() { return {Event::Dead, 0, {}}; }
// A key found up whose release never came; the field losing the focus.
Event Missed(int key) { return {Event::Missed, key, {}}; }
Event FocusLost() { return {Event::FocusLost, 0, {}}; }

constexpr int Shift = 16, Ctrl = 17, Alt = 18, LeftCtrl = 162, RightAlt = 165, Win = 91, RightWin = 92;

// A key typing a character: down, the character, up.
std::vector<Event> Tap(int key, std::string text) { return {Dn(key), Ch(std::move(text)), Up(key)}; }

std::vector<Event> Join(std::initializer_list<std::vector<Event>> parts) {
    std::vector<Event> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

void Play(KeyRecorder& recorder, const std::vector<Event>& events) {
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::Down: recorder.KeyDown(static_cast<std::uint8_t>(e.key)); break;
        case Event::Up: recorder.KeyUp(static_cast<std::uint8_t>(e.key)); break;
        case Event::Char: recorder.Character(e.text); break;
        case Event::Dead: recorder.DeadKey(); break;
        case Event::Missed: recorder.ReleaseMissed(static_cast<std::uint8_t>(e.key)); break;
        case Event::FocusLost: recorder.ReleaseHeld(); break;
        }
    }
}

struct Case {
    const char* name;
    std::vector<Event> events;
    std::string notation;
    RecordingNote note = RecordingNote::None;
};

void CheckCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        FakeKeyboard layout;
        KeyRecorder recorder(layout);
        Play(recorder, c.events);
        EXPECT_EQ(recorder.Notation(), c.notation) << c.name;
        EXPECT_EQ(recorder.LastNote(), c.note) << c.name;
    }
}

TEST(KeyRecorder, KeysBecomeTheNotation) {
    CheckCases({
        {"characters as the layout types them, Shift giving the shifted one",
         Join({{Dn(Shift)}, Tap('H', "H"), {Up(Shift)}, Tap('E', "e"), Tap('L', "l"), Tap('L', "l"), Tap('O', "o"),
               {Dn(Shift)}, Tap('1', "!"), {Up(Shift)}}),
         "Hello!"},
        {"a held key repeats", {Dn('A'), Ch("a"), Dn('A'), Ch("a"), Up('A')}, "aa"},
        {"keys that type no character are tokens (their control characters ignored)",
         Join({Tap(13, "\r"), Tap(27, "\x1b"), Tap(8, "\b"), Tap(9, "\t"), {Dn(38), Up(38), Dn(112), Up(112)},
               {Dn(123), Up(123), Dn(36), Up(36), Dn(34), Up(34), Dn(46), Up(46)}}),
         "_ENTER__ESC__BKSP__TAB__UP__F1__F12__HOME__PGDN__DEL_"},
        {"Ctrl with a letter", Join({{Dn(Ctrl)}, Tap('S', "\x13"), {Up(Ctrl)}}), "_CTRLDN_s_CTRLUP_"},
        {"Ctrl and Shift, released in the user's order", Join({{Dn(Ctrl), Dn(Shift)}, Tap('S', "\x13"), {Up(Shift), Up(Ctrl)}}),
         "_CTRLDN__SHDN_s_SHUP__CTRLUP_"},
        {"Ctrl with a key that types nothing with it", {Dn(Ctrl), Dn('1'), Up('1'), Up(Ctrl)}, "_CTRLDN_1_CTRLUP_"},
        {"Alt+Tab twice", {Dn(Alt), Dn(9), Up(9), Dn(9), Up(9), Up(Alt)}, "_ALTDN__TAB__TAB__ALTUP_"},
        {"Alt+F4", {Dn(164), Dn(115), Up(115), Up(164)}, "_ALTDN__F4__ALTUP_"},
        {"Alt with a letter", Join({{Dn(Alt)}, Tap('F', "f"), {Up(Alt)}}), "_ALTDN_f_ALTUP_"},
        {"Shift with a key that types nothing, then a character while it is held: the key's own character",
         Join({{Dn(Shift)}, Tap(9, "\t"), Tap('B', "B"), {Up(Shift)}}), "_SHDN__TAB_b_SHUP_"},
        {"Shift+Space, which types what Space types", Join({Tap(' ', " "), {Dn(Shift)}, Tap(' ', " "), {Up(Shift)}}),
         " _SHDN_ _SHUP_"},
        {"a modifier pressed and released alone", {Dn(Ctrl), Up(Ctrl), Dn(Alt), Up(Alt)}, ""},
        {"AltGr character (German @)", Join({{Dn(LeftCtrl), Dn(RightAlt)}, Tap('Q', "@"), {Up(RightAlt), Up(LeftCtrl)}}),
         "@"},
        {"dead key composed as the layout composes it", Join({{Dn(0xDC), DeadKey(), Up(0xDC)}, Tap('E', "\xea")}),
         "\xea"},
        {"a double-byte character", Tap('A', "\x82\xa0"), "\x82\xa0"},
        {"Caps Lock, Num Lock, the keypad's 5 without Num Lock, Browser Home",
         {Dn(20), Up(20), Dn(0x90), Up(0x90), Dn(12), Up(12), Dn(0xAC), Up(0xAC)}, "", RecordingNote::KeyNotRecordable},
        {"a character after an unrecordable key clears the note", Join({{Dn(20), Up(20)}, Tap('X', "x")}), "x"},
        // Caps Lock and a media key hold nothing back.
        {"a letter while Caps Lock is held", Join({{Dn(20)}, Tap('A', "A"), {Up(20)}}), "A"},
        {"a letter while a media key is held", Join({{Dn(0xAF)}, Tap('A', "a"), {Up(0xAF)}}), "_VOLUP_a"},
        {"a character outside the code page", {Dn(0xDE), Ch(""), Up(0xDE)}, "", RecordingNote::KeyNotRecordable},
    });
}

TEST(KeyRecorder, TheWindowsKeyIsAModifierAndAloneAKeyOfItsOwn) {
    CheckCases({
        {"Win+E", Join({{Dn(Win)}, Tap('E', "e"), {Up(Win)}}), "_WINDN_e_WINUP_"},
        {"Ctrl+Win+D", {Dn(Ctrl), Dn(Win), Dn('D'), Ch("\x04"), Up('D'), Up(Win), Up(Ctrl)},
         "_CTRLDN__WINDN_d_WINUP__CTRLUP_"},
        {"Ctrl+Win+D, Ctrl let go first", {Dn(Ctrl), Dn(Win), Dn('D'), Ch("\x04"), Up('D'), Up(Ctrl), Up(Win)},
         "_CTRLDN__WINDN_d_CTRLUP__WINUP_"},
        {"Win+Shift+Left", {Dn(Win), Dn(Shift), Dn(37), Up(37), Up(Shift), Up(Win)}, "_WINDN__SHDN__LEFT__SHUP__WINUP_"},
        {"Win+Shift+S, the key as its plain character", Join({{Dn(Win), Dn(Shift)}, Tap('S', "S"), {Up(Shift), Up(Win)}}),
         "_WINDN__SHDN_s_SHUP__WINUP_"},
        {"Win+1, a key that typed nothing", {Dn(Win), Dn('1'), Up('1'), Up(Win)}, "_WINDN_1_WINUP_"},
        {"Win+Tab twice, then Volume Up", {Dn(Win), Dn(9), Up(9), Dn(9), Up(9), Dn(0xAF), Up(0xAF), Up(Win)},
         "_WINDN__TAB__TAB__VOLUP__WINUP_"},
        {"the Windows key alone, repeating", {Dn(Win), Dn(Win), Dn(Win), Up(Win)}, "_WINDN__WINUP_"},
        {"the right Windows key alone, as the left one", {Dn(RightWin), Up(RightWin)}, "_WINDN__WINUP_"},
        {"alone with Ctrl held around it", {Dn(Ctrl), Dn(Win), Up(Win), Up(Ctrl)}, "_CTRLDN__WINDN__WINUP__CTRLUP_"},
        {"alone after Shift was pressed and let go under it", {Dn(Win), Dn(Shift), Up(Shift), Up(Win)}, "_WINDN__WINUP_"},
        {"the keys after it count as before", Join({{Dn(Win)}, Tap('E', "e"), {Up(Win)}, Tap('E', "e")}),
         "_WINDN_e_WINUP_e"},
        {"AltGr's character with the Windows key held is the key",
         Join({{Dn(LeftCtrl), Dn(RightAlt), Dn(Win)}, Tap('Q', "@"), {Up(Win), Up(RightAlt), Up(LeftCtrl)}}),
         "_CTRLDN__ALTDN__WINDN_q_WINUP__ALTUP__CTRLUP_"},
        {"text of an input method is left out under it", {Dn(Win), Ch("x"), Up(Win)}, "_WINDN__WINUP_"},
    });
}

TEST(KeyRecorder, VolumeMediaBrowserKeysAndTheOtherNewKeysAreTheirTokens) {
    CheckCases({
        {"volume, media and browser keys",
         {Dn(0xAF), Up(0xAF), Dn(0xAE), Up(0xAE), Dn(0xAD), Up(0xAD), Dn(0xB3), Up(0xB3), Dn(0xB2), Up(0xB2),
          Dn(0xB0), Up(0xB0), Dn(0xB1), Up(0xB1), Dn(0xA6), Up(0xA6), Dn(0xA7), Up(0xA7), Dn(0xA8), Up(0xA8)},
         "_VOLUP__VOLDN__MUTE__PLAY__STOP__NEXTTRACK__PREVTRACK__WEBBACK__WEBFWD__WEBREFRESH_"},
        {"Apps, Print Screen, Pause", {Dn(0x5D), Up(0x5D), Dn(0x2C), Up(0x2C), Dn(0x13), Up(0x13)},
         "_APPS__PRTSC__BREAK_"},
        {"F13, F14, F23, F24", {Dn(0x7C), Up(0x7C), Dn(0x7D), Up(0x7D), Dn(0x86), Up(0x86), Dn(0x87), Up(0x87)},
         "_F13__F14__F23__F24_"},
        {"a held key repeats", {Dn(0xAF), Dn(0xAF), Up(0xAF)}, "_VOLUP__VOLUP_"},
        {"with modifiers: Ctrl+Break (Cancel), Alt+Print Screen, Shift+F13",
         {Dn(Ctrl), Dn(0x03), Up(0x03), Up(Ctrl), Dn(Alt), Dn(0x2C), Up(0x2C), Up(Alt), Dn(Shift), Dn(0x7C), Up(0x7C),
          Up(Shift)},
         "_CTRLDN__BREAK__CTRLUP__ALTDN__PRTSC__ALTUP__SHDN__F13__SHUP_"},
        {"the note of an unrecordable key ends at the next key", {Dn(20), Up(20), Dn(0xB3), Up(0xB3)}, "_PLAY_"},
    });
}

TEST(KeyRecorder, HoldsEndWhenTheFieldLosesTheFocusOrAReleaseWasMissed) {
    CheckCases({
        {"focus lost with Ctrl held: its release, and the keys after it are plain",
         Join({{Dn(Ctrl)}, Tap('S', "\x13"), {FocusLost(), Up(Ctrl)}, Tap('X', "x")}), "_CTRLDN_s_CTRLUP_x"},
        {"focus lost: releases in reverse order, unwritten holds and the Windows key alone forgotten",
         Join({{Dn(Alt), Dn(Win)}, Tap('E', "e"), {Dn(Shift), FocusLost(), Dn(RightWin), FocusLost()}, Tap('X', "x")}),
         "_ALTDN__WINDN_e_WINUP__ALTUP_x"},
        {"Win+L locked the computer: its release found missing at the next key",
         Join({{Dn(Win)}, Tap('L', "l"), {Missed(Win)}, Tap('A', "a")}), "_WINDN_l_WINUP_a"},
        {"a missed release of an unwritten hold writes nothing, of the right key the left one's",
         Join({{Dn(Ctrl), Dn(Win), Missed(Ctrl), Missed(RightWin)}, Tap('A', "a")}), "a"},
        {"a missed release of a key not held", Join({Tap('A', "a"), {Missed(Shift), Missed(Win), Missed('A')}}), "a"},
        {"a missed release of one modifier keeps the others",
         Join({{Dn(Ctrl), Dn(Alt)}, Tap('D', "\x04"), {Missed(Alt)}, Tap('E', "\x05"), {Up(Ctrl)}}),
         "_CTRLDN__ALTDN_d_ALTUP_e_CTRLUP_"},
    });
}

TEST(KeyRecorder, TextThatWouldReadAsATokenIsWrittenAsItsKeys) {
    const std::vector<Event> shiftOn{Dn(Shift)}, shiftOff{Up(Shift)};
    const std::vector<Event> underscore = Tap(0xBD, "_");
    const Case cases[] = {
        {"_END_ typed", Join({shiftOn, underscore, Tap('E', "E"), Tap('N', "N"), Tap('D', "D"), underscore, shiftOff}),
         "_SHDN_-end-_SHUP_"},
        {"_F5_ typed", Join({shiftOn, underscore, Tap('F', "F"), shiftOff, Tap('5', "5"), shiftOn, underscore, shiftOff}),
         "_SHDN_-f_SHUP_5_SHDN_-_SHUP_"},
        {"text before a token that would take its underscore",
         Join({shiftOn, underscore, Tap('H', "H"), Tap('O', "O"), Tap('M', "M"), Tap('E', "E"), shiftOff, {Dn(35), Up(35)}}),
         "_SHDN_-home_SHUP__END_"},
        // The underscores of the tokens around the text: "_DEL_UP_DEL_" would
        // read as Up.
        {"text between tokens", Join({{Dn(46), Up(46)}, shiftOn, Tap('U', "U"), Tap('P', "P"), shiftOff, {Dn(46), Up(46)}}),
         "_DEL__SHDN_up_SHUP__DEL_"},
        {"Shift held through _UP_UP, then Shift+Space",
         Join({shiftOn, underscore, Tap('U', "U"), Tap('P', "P"), underscore, Tap('U', "U"), Tap('P', "P"), Tap(' ', " "),
               shiftOff}),
         "_SHDN_-up-up_SHUP__SHDN_ _SHUP_"},
        {"_F13_ typed",
         Join({shiftOn, underscore, Tap('F', "F"), shiftOff, Tap('1', "1"), Tap('3', "3"), shiftOn, underscore, shiftOff}),
         "_SHDN_-f_SHUP_13_SHDN_-_SHUP_"},
        {"_WAIT_ typed",
         Join({shiftOn, underscore, Tap('W', "W"), Tap('A', "A"), Tap('I', "I"), Tap('T', "T"), underscore, shiftOff}),
         "_SHDN_-wait-_SHUP_"},
        {"text before the key of a new token that would take its underscore",
         Join({shiftOn, underscore, Tap('P', "P"), Tap('L', "L"), Tap('A', "A"), Tap('Y', "Y"), shiftOff,
               {Dn(0xB3), Up(0xB3)}}),
         "_SHDN_-play_SHUP__PLAY_"},
        // "_MUTE_UP_MUTE_" would read as Up, an older token.
        {"text between the keys of new tokens",
         Join({{Dn(0xAD), Up(0xAD)}, shiftOn, Tap('U', "U"), Tap('P', "P"), shiftOff, {Dn(0xAD), Up(0xAD)}}),
         "_MUTE__SHDN_up_SHUP__MUTE_"},
        {"F1 then 3_: the older token keeps its underscores",
         Join({{Dn(112), Up(112)}, Tap('3', "3"), shiftOn, underscore, shiftOff}), "_F1_3_"},
        {"underscores that form no token stay as they are",
         Join({Tap('A', "a"), shiftOn, underscore, shiftOff, Tap('B', "b"), shiftOn, underscore, shiftOff}), "a_b_"},
    };
    for (const Case& c : cases) {
        FakeKeyboard layout;
        KeyRecorder recorder(layout);
        Play(recorder, c.events);
        EXPECT_EQ(recorder.Notation(), c.notation) << c.name;
        EXPECT_EQ(recorder.LastNote(), RecordingNote::None) << c.name;
    }

    // A layout with an unshifted underscore cannot write it otherwise: the
    // character is left out and the recorder says why.
    FakeKeyboard layout;
    layout.SetKey('_', 0xBD);
    layout.Layout['-'] = 0xFFFF;
    KeyRecorder recorder(layout);
    Play(recorder, Join({underscore, shiftOn, Tap('E', "E"), Tap('N', "N"), Tap('D', "D"), shiftOff, underscore}));
    EXPECT_EQ(recorder.Notation(), "_END");
    EXPECT_EQ(recorder.LastNote(), RecordingNote::TextWouldBeToken);
}

TEST(KeyRecorder, ACombinationNeedsAPlainCharacterThatTypesBackAsTheSameKey) {
    FakeKeyboard layout;
    // A layout whose "q" is typed by another key than the one pressed.
    layout.Layout['q'] = 'W';
    KeyRecorder recorder(layout);
    Play(recorder, Join({{Dn(Ctrl)}, Tap('Q', "\x11"), Tap('W', "\x17"), {Up(Ctrl)}}));
    EXPECT_EQ(recorder.Notation(), "_CTRLDN_w_CTRLUP_");
    Play(recorder, Join({{Dn(Ctrl)}, Tap('Q', "\x11")}));
    EXPECT_EQ(recorder.LastNote(), RecordingNote::KeyNotRecordable);
}

TEST(KeyRecorder, ModifiersStillHeldAreReleasedAtTheEnd) {
    FakeKeyboard layout;
    KeyRecorder recorder(layout);
    // Shift pressed alone writes nothing; Ctrl and Alt wrote their presses.
    Play(recorder, Join({{Dn(Alt), Dn(Ctrl)}, Tap('Q', "\x11"), {Dn(Shift)}}));
    EXPECT_EQ(recorder.Notation(), "_ALTDN__CTRLDN_q");
    recorder.ReleaseHeld();
    EXPECT_EQ(recorder.Notation(), "_ALTDN__CTRLDN_q_CTRLUP__ALTUP_");
    // Nothing held any more: later releases write nothing.
    Play(recorder, {Up(Ctrl), Up(Alt)});
    EXPECT_EQ(recorder.Notation(), "_ALTDN__CTRLDN_q_CTRLUP__ALTUP_");
}

TEST(KeyRecorder, ClearStartsOver) {
    FakeKeyboard layout;
    KeyRecorder recorder(layout);
    Play(recorder, Join({{Dn(Ctrl)}, Tap('S', "\x13")}));
    recorder.Clear();
    // The Ctrl still held was forgotten with the rest.
    Play(recorder, Join({Tap('A', "a"), {Up(Ctrl)}}));
    EXPECT_EQ(recorder.Notation(), "a");
}

// The key presses of a notation typed back, without the yields.
std::vector<std::string> TypedBack(const std::string& notation) {
    FakeKeyboard keyboard;
    SendKeySequence(keyboard, ExpandKeyTokens(notation));
    std::vector<std::string> presses;
    for (const std::string& event : keyboard.Events)
        if (event != "yield" && event.rfind("wait", 0) != 0) presses.push_back(event);
    return presses;
}

TEST(KeyRecorder, TypedBackGivesTheSameKeyPresses) {
    // Each case: the user's keys, and the presses the synthesiser makes of
    // the recording (virtual key, scan code).
    const std::vector<Event> underscore = Tap(0xBD, "_");
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> presses;
    } cases[] = {
        {"Hello", Join({{Dn(Shift)}, Tap('H', "H"), {Up(Shift)}, Tap('I', "i")}),
         {"down 16 42", "down 72 35", "up 72 35", "up 16 42", "down 73 23", "up 73 23"}},
        {"Ctrl+S", Join({{Dn(Ctrl)}, Tap('S', "\x13"), {Up(Ctrl)}}),
         {"down 17 29", "down 83 31", "up 83 31", "up 17 29"}},
        {"Alt+Tab twice", {Dn(Alt), Dn(9), Up(9), Dn(9), Up(9), Up(Alt)},
         {"down 18 56", "down 9 15", "up 9 15", "down 9 15", "up 9 15", "up 18 56"}},
        {"Shift+Space", Join({{Dn(Shift)}, Tap(' ', " "), {Up(Shift)}}),
         {"down 16 42", "down 32 57", "up 32 57", "up 16 42"}},
        // After the Ctrl token's release the synthesiser adds Shift to
        // characters by itself, and its release would let go of the Shift
        // that the user still holds.
        {"Ctrl let go first while Shift is held", Join({{Dn(Shift), Dn(Ctrl), Dn(9), Up(9), Up(Ctrl)}, Tap('A', "A"), {Dn(9), Up(9), Up(Shift)}}),
         {"down 16 42", "down 17 29", "down 9 15", "up 9 15", "up 17 29", "down 65 30", "up 65 30", "down 9 15",
          "up 9 15", "up 16 42"}},
        // Shift+Space after text that had to be written through its keys:
        // the Space is pressed with Shift.
        {"Shift held through _UP_UP, then Shift+Space",
         Join({{Dn(Shift)}, underscore, Tap('U', "U"), Tap('P', "P"), underscore, Tap('U', "U"), Tap('P', "P"), Tap(' ', " "),
               {Up(Shift)}}),
         {"down 16 42", "down 189 12", "up 189 12", "down 85 22", "up 85 22", "down 80 25", "up 80 25", "down 189 12",
          "up 189 12", "down 85 22", "up 85 22", "down 80 25", "up 80 25", "up 16 42", "down 16 42", "down 32 57",
          "up 32 57", "up 16 42"}},
        {"Win+E", Join({{Dn(Win)}, Tap('E', "e"), {Up(Win)}}), {"down 91 91 ext", "down 69 18", "up 69 18", "up 91 91 ext"}},
        {"Ctrl+Win+D", {Dn(Ctrl), Dn(Win), Dn('D'), Ch("\x04"), Up('D'), Up(Win), Up(Ctrl)},
         {"down 17 29", "down 91 91 ext", "down 68 32", "up 68 32", "up 91 91 ext", "up 17 29"}},
        {"the Windows key alone", {Dn(RightWin), Up(RightWin)}, {"down 91 91 ext", "up 91 91 ext"}},
        {"Volume Up, Play, F13 with Shift",
         {Dn(0xAF), Up(0xAF), Dn(0xB3), Up(0xB3), Dn(Shift), Dn(0x7C), Up(0x7C), Up(Shift)},
         {"down 175 48 ext", "up 175 48 ext", "down 179 34 ext", "up 179 34 ext", "down 16 42", "down 124 100",
          "up 124 100", "up 16 42"}},
        {"_END_", Join({{Dn(Shift)}, underscore, Tap('E', "E"), Tap('N', "N"), Tap('D', "D"), underscore, {Up(Shift)}}),
         {"down 16 42", "down 189 12", "up 189 12", "down 69 18", "up 69 18", "down 78 49", "up 78 49", "down 68 32",
          "up 68 32", "down 189 12", "up 189 12", "up 16 42"}},
    };
    for (const auto& c : cases) {
        FakeKeyboard layout;
        KeyRecorder recorder(layout);
        Play(recorder, c.events);
        EXPECT_EQ(TypedBack(recorder.Notation()), c.presses) << c.name << ": " << recorder.Notation();
    }
}

}  // namespace
