#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"
#include "support/FakeKeyboard.h"
#include "support/KeySteps.h"

using namespace telvo::keys;

namespace {

using Events = std::vector<std::string>;

Events Send(FakeKeyboard& keyboard, ExpandedSequence sequence) {
    keyboard.Events.clear();
    SendKeySequence(keyboard, std::move(sequence));
    return keyboard.Events;
}

struct Case {
    const char* name;
    ExpandedSequence steps;
    Events events;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> layout{};  // VkKeyScanA answers changed for the case
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        FakeKeyboard keyboard;
        for (const auto& [character, key] : c.layout) keyboard.SetKey(character, key);
        EXPECT_EQ(Send(keyboard, c.steps), c.events) << c.name;
    }
}

// US scan codes: A 30, S 31, Q 16, 2 3, Shift 42, Ctrl 29, Alt 56, Enter 28,
// Up 72, F1 59, F12 88; keys without a scan code give 0.
TEST(Sendkey2, KeySteps) {
    RunCases({
        {"empty", {}, {}},
        {"Enter", Steps({Key(13)}), {"down 13 28", "up 13 28", "yield"}},
        {"Backspace Tab Esc", Steps({Key(8), Key(9), Key(27)}),
         {"down 8 14", "up 8 14", "yield", "down 9 15", "up 9 15", "yield", "down 27 1", "up 27 1", "yield"}},
        {"Up, no extended flag", Steps({Key(242)}), {"down 38 72", "up 38 72", "yield"}},
        {"F1 and F12", Steps({Key(228), Key(239)}), {"down 112 59", "up 112 59", "yield", "down 123 88", "up 123 88", "yield"}},
        {"navigation keys", Steps({Key(240), Key(241), Key(243), Key(244), Key(245), Key(246), Key(247), Key(248), Key(249)}),
         {"down 36 71", "up 36 71", "yield", "down 35 79", "up 35 79", "yield", "down 40 80", "up 40 80", "yield",
          "down 37 75", "up 37 75", "yield", "down 39 77", "up 39 77", "yield", "down 33 73", "up 33 73", "yield",
          "down 34 81", "up 34 81", "yield", "down 45 82", "up 45 82", "yield", "down 46 83", "up 46 83", "yield"}},
        {"modifier steps", Steps({Key(250), Key(251), Key(252), Key(253), Key(254), Key(255)}),
         {"down 16 42", "yield", "up 16 42", "yield", "down 17 29", "yield", "up 17 29", "yield", "down 18 56", "yield",
          "up 18 56", "yield"}},
        {"Shift release alone clears ModifierHeld", Steps({Key(251), "A"}),
         {"up 16 42", "yield", "down 16 42", "down 65 30", "up 65 30", "up 16 42", "yield"}},
        {"Alt stays down at the end", Steps({Key(254)}), {"down 18 56", "yield"}},
        // Values no token makes keep the byte rules: a character by the
        // layout, any non-zero shift state as Shift, even no key at all.
        {"key step 64 on AltGr+Q", Steps({Key('@')}),
         {"down 16 42", "down 81 16", "up 81 16", "up 16 42", "yield"}, {{'@', 0x0651}}},
        {"key step without a key", Steps({Key('A')}), {"down 16 42", "down 255 0", "up 255 0", "up 16 42", "yield"},
         {{'A', 0xFFFF}}},
        {"key step 10", Steps({Key(10)}), {"down 10 0", "up 10 0", "yield"}},
    });
}

TEST(Sendkey2, TextSteps) {
    RunCases({
        {"a", Steps({"a"}), {"down 65 30", "up 65 30", "yield"}},
        {"A with the automatic Shift", Steps({"A"}), {"down 16 42", "down 65 30", "up 65 30", "up 16 42", "yield"}},
        {"@ on US", Steps({"@"}), {"down 16 42", "down 50 3", "up 50 3", "up 16 42", "yield"}},
        {"control bytes as keys", Steps({"\r\n"}), {"down 13 28", "up 13 28", "yield", "down 10 0", "up 10 0", "yield"}},
        {"Ctrl held: S and s alike", Steps({Key(252), "S", Key(253)}),
         {"down 17 29", "yield", "down 83 31", "up 83 31", "yield", "up 17 29", "yield"}},
        {"Ctrl held: s", Steps({Key(252), "s", Key(253)}),
         {"down 17 29", "yield", "down 83 31", "up 83 31", "yield", "up 17 29", "yield"}},
        {"a Shift step released before A", Steps({Key(252), Key(250), Key(251), "A", Key(253)}),
         {"down 17 29", "yield", "down 16 42", "yield", "up 16 42", "yield", "down 16 42", "down 65 30", "up 65 30",
          "up 16 42", "yield", "up 17 29", "yield"}},
        // Characters 228 to 255 of the text are characters, not keys.
        {"\xE4 without a key", Steps({"\xE4"}), {"char 228", "yield"}},
        {"\xFC is no Ctrl, \xE9 no F6", Steps({"\xFC\xE9"}), {"char 252", "yield", "char 233", "yield"}},
        {"\xE4 with its own key", Steps({"\xE4"}), {"down 222 40", "up 222 40", "yield"}, {{0xE4, 0x00DE}}},
        // Characters typed with Ctrl or Alt go out as themselves, unless a
        // modifier step holds a modifier down.
        {"AltGr+Q", Steps({"@"}), {"char 64", "yield"}, {{'@', 0x0651}}},
        {"Shift+Ctrl+Alt", Steps({"|"}), {"char 124", "yield"}, {{'|', 0x07DC}}},
        {"Ctrl alone", Steps({"\x7F"}), {"char 127", "yield"}},
        {"Alt alone", Steps({"~"}), {"char 126", "yield"}, {{'~', 0x04C0}}},
        {"AltGr+Q with Ctrl held", Steps({Key(252), "@", Key(253)}),
         {"down 17 29", "yield", "down 81 16", "up 81 16", "yield", "up 17 29", "yield"}, {{'@', 0x0651}}},
        {"no key with Ctrl held", Steps({Key(252), "\xE4", Key(253)}),
         {"down 17 29", "yield", "char 228", "yield", "up 17 29", "yield"}},
    });
}

// A desk as people have it: dead keys, Caps Lock on, a double-byte code page,
// a layout that names a key typing another character. Each character arrives
// as itself; key tokens and letters under Ctrl or Alt stay keys; Caps Lock is
// never pressed.
TEST(Sendkey2, EveryCharacterArrivesAsItselfOnARealDesk) {
    struct DeskCase {
        const char* name;
        ExpandedSequence steps;
        Events events;
        std::function<void(FakeKeyboard&)> desk;
    };
    // The dead keys of US-International: ' and " on 222, ` and ~ on 192, ^ on
    // Shift+6.
    const auto international = [](FakeKeyboard& keyboard) {
        for (const std::uint16_t key : {0x0DE, 0x1DE, 0x0C0, 0x1C0, 0x136}) keyboard.SetDeadKey(key);
    };
    const auto capsLock = [](FakeKeyboard& keyboard) { keyboard.CapsLock = true; };
    // Lead bytes of code page 932 used here: 0x81, 0x93, 0x96.
    const auto japanese = [](FakeKeyboard& keyboard) {
        for (const std::uint8_t lead : {0x81, 0x93, 0x96}) keyboard.LeadBytes[lead] = true;
    };
    const DeskCase cases[] = {
        {"dead ' before a", Steps({"'a"}), {"char 39", "yield", "down 65 30", "up 65 30", "yield"}, international},
        {"dead \" and ~", Steps({"\"~"}), {"char 34", "yield", "char 126", "yield"}, international},
        {"^ dead with Shift only, 6 a key", Steps({"^6"}), {"char 94", "yield", "down 54 7", "up 54 7", "yield"},
         international},
        {"dead key under Ctrl stays a key", Steps({Key(252), "'", Key(253)}),
         {"down 17 29", "yield", "down 222 40", "up 222 40", "yield", "up 17 29", "yield"}, international},
        {"Caps Lock: H without Shift, i with it", Steps({"Hi"}),
         {"down 72 35", "up 72 35", "yield", "down 16 42", "down 73 23", "up 73 23", "up 16 42", "yield"}, capsLock},
        {"Caps Lock leaves digits and signs", Steps({"1!"}),
         {"down 49 2", "up 49 2", "yield", "down 16 42", "down 49 2", "up 49 2", "up 16 42", "yield"}, capsLock},
        // The sequence's Shift stays down; the letter Caps Lock would turn
        // to lower case goes out as the capital itself.
        {"Caps Lock: a letter under the sequence's Shift", Steps({Key(250), "a1", Key(251)}),
         {"down 16 42", "yield", "char 65", "yield", "down 49 2", "up 49 2", "yield", "up 16 42", "yield"}, capsLock},
        {"Caps Lock: Ctrl+S and Ctrl+Shift+S stay keys", Steps({Key(252), "s", Key(250), "s", Key(251), Key(253)}),
         {"down 17 29", "yield", "down 83 31", "up 83 31", "yield", "down 16 42", "yield", "down 83 31", "up 83 31",
          "yield", "up 16 42", "yield", "up 17 29", "yield"},
         capsLock},
        {"Caps Lock: no key, the character", Steps({"\xE4"}), {"char 228", "yield"}, capsLock},
        {"double-byte characters", Steps({"\x93\xFA\x96\x7B"}), {"char 147 250", "yield", "char 150 123", "yield"},
         japanese},
        {"lead byte at the end dropped", Steps({"a\x93"}), {"down 65 30", "up 65 30", "yield"}, japanese},
        {"lead byte before a key dropped", Steps({"\x81", Key(13)}), {"down 13 28", "up 13 28", "yield"}, japanese},
        {"lead byte with no trail byte dropped", Steps({"\x93\r"}), {"down 13 28", "up 13 28", "yield"}, japanese},
        {"single-byte character of that code page", Steps({"\xB1"}), {"char 177", "yield"}, japanese},
        // Wine names the key of ? for a half-width katakana in code page 932.
        {"named key types another character", Steps({"\xB1"}), {"char 177", "yield"},
         [](FakeKeyboard& keyboard) { keyboard.Layout[0xB1] = 0x1BF; }},
    };
    for (const DeskCase& c : cases) {
        FakeKeyboard keyboard;
        c.desk(keyboard);
        EXPECT_EQ(Send(keyboard, c.steps), c.events) << c.name;
    }
}

// Shortcuts typed while the sequence's own steps hold a modifier, whatever
// the last modifier step was: under Ctrl or Alt a character is its key, with
// the automatic Shift only after a release step, and Caps Lock and dead keys
// make no difference; the sequence's Shift is neither pressed again nor let
// go before its release step. Each row with Caps Lock off and on.
TEST(Sendkey2, ShortcutsUnderTheSequencesModifiersWithCapsLockOffAndOn) {
    const struct {
        const char* notation;
        Events events;
        Events capsLockEvents;  // when they differ from those with Caps Lock off
        bool international = false;
    } cases[] = {
        {"_CTRLDN__SHDN_x_SHUP_s_CTRLUP_",  // Ctrl+Shift+X, Ctrl+S
         {"down 17 29", "yield", "down 16 42", "yield", "down 88 45", "up 88 45", "yield", "up 16 42", "yield",
          "down 83 31", "up 83 31", "yield", "up 17 29", "yield"}},
        {"_CTRLDN__SHDN__TAB__SHUP_w_CTRLUP_",  // Ctrl+Shift+Tab, Ctrl+W
         {"down 17 29", "yield", "down 16 42", "yield", "down 9 15", "up 9 15", "yield", "up 16 42", "yield",
          "down 87 17", "up 87 17", "yield", "up 17 29", "yield"}},
        {"_CTRLDN_S_CTRLUP_", {"down 17 29", "yield", "down 83 31", "up 83 31", "yield", "up 17 29", "yield"}},
        // After the release step ModifierHeld is false: A gets the automatic
        // Shift, Ctrl+Shift+A, with Caps Lock on too.
        {"_CTRLDN__SHDN__SHUP_A_CTRLUP_",
         {"down 17 29", "yield", "down 16 42", "yield", "up 16 42", "yield", "down 16 42", "down 65 30", "up 65 30",
          "up 16 42", "yield", "up 17 29", "yield"}},
        // The sequence holds Shift already: no second Shift, whose release
        // would let go of it.
        {"_CTRLDN__SHDN__ALTDN__ALTUP_A_SHUP__CTRLUP_",
         {"down 17 29", "yield", "down 16 42", "yield", "down 18 56", "yield", "up 18 56", "yield", "down 65 30",
          "up 65 30", "yield", "up 16 42", "yield", "up 17 29", "yield"}},
        {"_ALTDN__SHDN__SHUP_f_ALTUP_",
         {"down 18 56", "yield", "down 16 42", "yield", "up 16 42", "yield", "down 70 33", "up 70 33", "yield",
          "up 18 56", "yield"}},
        // Ctrl+Shift+S, then A with the sequence's Shift down until its
        // release: the key, or with Caps Lock on the capital itself.
        {"_SHDN__CTRLDN_s_CTRLUP_a_SHUP_",
         {"down 16 42", "yield", "down 17 29", "yield", "down 83 31", "up 83 31", "yield", "up 17 29", "yield",
          "down 65 30", "up 65 30", "yield", "up 16 42", "yield"},
         {"down 16 42", "yield", "down 17 29", "yield", "down 83 31", "up 83 31", "yield", "up 17 29", "yield",
          "char 65", "yield", "up 16 42", "yield"}},
        // A character that needs Shift under the sequence's Shift: no second
        // Shift around it, so nothing lets go of the sequence's.
        {"_SHDN__CTRLDN__CTRLUP_!x_SHUP_",
         {"down 16 42", "yield", "down 17 29", "yield", "up 17 29", "yield", "down 49 2", "up 49 2", "yield",
          "down 88 45", "up 88 45", "yield", "up 16 42", "yield"},
         {"down 16 42", "yield", "down 17 29", "yield", "up 17 29", "yield", "down 49 2", "up 49 2", "yield",
          "char 88", "yield", "up 16 42", "yield"}},
        // The Windows key is held as Ctrl is: Win+E, Win+Shift+Left; E under
        // it is the key too, and after a release step it gets the automatic
        // Shift (Win+Shift+D).
        {"_WINDN_e_WINUP_",
         {"down 91 91 ext", "yield", "down 69 18", "up 69 18", "yield", "up 91 91 ext", "yield"}},
        {"_WINDN_E_WINUP_",
         {"down 91 91 ext", "yield", "down 69 18", "up 69 18", "yield", "up 91 91 ext", "yield"}},
        {"_WINDN__SHDN__LEFT__SHUP__WINUP_",
         {"down 91 91 ext", "yield", "down 16 42", "yield", "down 37 75", "up 37 75", "yield", "up 16 42", "yield",
          "up 91 91 ext", "yield"}},
        {"_WINDN__SHDN__SHUP_D_WINUP_",
         {"down 91 91 ext", "yield", "down 16 42", "yield", "up 16 42", "yield", "down 16 42", "down 68 32",
          "up 68 32", "up 16 42", "yield", "up 91 91 ext", "yield"}},
        // Released, the Windows key leaves characters to the layout again.
        {"_WINDN_d_WINUP_d",
         {"down 91 91 ext", "yield", "down 68 32", "up 68 32", "yield", "up 91 91 ext", "yield", "down 68 32",
          "up 68 32", "yield"},
         {"down 91 91 ext", "yield", "down 68 32", "up 68 32", "yield", "up 91 91 ext", "yield", "down 16 42",
          "down 68 32", "up 68 32", "up 16 42", "yield"}},
        // The dead key of US-International is a key under Ctrl: Ctrl+'.
        {"_CTRLDN__SHDN__SHUP_'_CTRLUP_",
         {"down 17 29", "yield", "down 16 42", "yield", "up 16 42", "yield", "down 222 40", "up 222 40", "yield",
          "up 17 29", "yield"},
         {},
         true},
    };
    for (const auto& c : cases) {
        for (const bool capsLock : {false, true}) {
            FakeKeyboard keyboard;
            keyboard.CapsLock = capsLock;
            if (c.international)
                for (const std::uint16_t key : {0x0DE, 0x1DE, 0x0C0, 0x1C0, 0x136}) keyboard.SetDeadKey(key);
            const Events& expected = capsLock && !c.capsLockEvents.empty() ? c.capsLockEvents : c.events;
            EXPECT_EQ(Send(keyboard, ExpandKeyTokens(c.notation)), expected)
                << c.notation << (capsLock ? " with Caps Lock on" : " with Caps Lock off");
        }
    }
}

// Each key added to the notation goes out as the keyboard's own key: its
// virtual key, its scan code and, after the E0 prefix, the extended flag.
// Print Screen and Pause/Break are tested here only, since the X server
// does not hand them to Wine.
TEST(Sendkey2, AddedKeysGoOutWithTheKeyboardsScanCodeAndExtendedFlag) {
    const struct {
        const char* token;
        int virtualKey;
        int scanCode;
        bool extended;
    } keys[] = {
        {"_APPS_", 0x5D, 0x5D, true},      {"_VOLUP_", 0xAF, 0x30, true},    {"_VOLDN_", 0xAE, 0x2E, true},
        {"_MUTE_", 0xAD, 0x20, true},      {"_PLAY_", 0xB3, 0x22, true},     {"_STOP_", 0xB2, 0x24, true},
        {"_NEXTTRACK_", 0xB0, 0x19, true}, {"_PREVTRACK_", 0xB1, 0x10, true}, {"_WEBBACK_", 0xA6, 0x6A, true},
        {"_WEBFWD_", 0xA7, 0x69, true},    {"_WEBREFRESH_", 0xA8, 0x67, true}, {"_PRTSC_", 0x2C, 0x37, true},
        {"_BREAK_", 0x13, 0x45, false},    {"_F13_", 0x7C, 0x64, false},     {"_F14_", 0x7D, 0x65, false},
        {"_F15_", 0x7E, 0x66, false},      {"_F16_", 0x7F, 0x67, false},     {"_F17_", 0x80, 0x68, false},
        {"_F18_", 0x81, 0x69, false},      {"_F19_", 0x82, 0x6A, false},     {"_F20_", 0x83, 0x6B, false},
        {"_F21_", 0x84, 0x6C, false},      {"_F22_", 0x85, 0x6D, false},     {"_F23_", 0x86, 0x6E, false},
        {"_F24_", 0x87, 0x76, false},
    };
    for (const auto& key : keys) {
        FakeKeyboard keyboard;
        const std::string sent = std::to_string(key.virtualKey) + " " + std::to_string(key.scanCode) +
                                 (key.extended ? " ext" : "");
        EXPECT_EQ(Send(keyboard, ExpandKeyTokens(key.token)), (Events{"down " + sent, "up " + sent, "yield"}))
            << key.token;
    }
    // The Windows key alone, pressed and released by its two steps.
    FakeKeyboard keyboard;
    EXPECT_EQ(Send(keyboard, ExpandKeyTokens("_WINDN__WINUP_")),
              (Events{"down 91 91 ext", "yield", "up 91 91 ext", "yield"}));
}

// A wait lets messages run for 100 ms in place of the step's yield; waits in
// a row add up. The keys around it are as without it.
TEST(Sendkey2, WaitStepsPauseTheTypingWhileMessagesRun) {
    FakeKeyboard keyboard;
    EXPECT_EQ(Send(keyboard, ExpandKeyTokens("a_WAIT__WAIT__WAIT_b")),
              (Events{"down 65 30", "up 65 30", "yield", "wait 100", "wait 100", "wait 100", "down 66 48", "up 66 48",
                      "yield"}));
    EXPECT_EQ(Send(keyboard, ExpandKeyTokens("_WINDN_r_WINUP__WAIT_")),
              (Events{"down 91 91 ext", "yield", "down 82 19", "up 82 19", "yield", "up 91 91 ext", "yield",
                      "wait 100"}));
}

// The program being ended in a yield or a wait ends the typing at the next
// step: the modifiers that the sequence's steps hold are let go (Windows,
// Alt, Ctrl, Shift; an unassigned key 232 first under Windows or Alt, so
// that no menu opens), and nothing more is typed.
TEST(Sendkey2, TypingEndedEarlyReleasesTheModifiersItHolds) {
    const struct {
        const char* notation;
        std::size_t endAt;  // the yield or wait (counted from 1) in which the program ends
        Events tail;        // the events after it
    } cases[] = {
        {"_SHDN__CTRLDN__ALTDN__WINDN_ab_WINUP__ALTUP__CTRLUP__SHUP_", 5,
         {"down 232 0", "up 232 0", "up 91 91 ext", "up 18 56", "up 17 29", "up 16 42"}},
        {"_WINDN__WAIT_e_WINUP_", 2, {"down 232 0", "up 232 0", "up 91 91 ext"}},
        {"_ALTDN__ALTUP__ALTDN_x", 3, {"down 232 0", "up 232 0", "up 18 56"}},
        {"_CTRLDN__SHDN__SHUP_xyz_CTRLUP_", 4, {"up 17 29"}},
        {"ab_WAIT_c", 1, {}},
        // At the last step the sequence is typed whole: nothing is let go.
        {"_ALTDN_", 1, {}},
    };
    for (const auto& c : cases) {
        FakeKeyboard keyboard;
        bool ending = false;
        std::size_t pauses = 0;
        std::size_t endsAfter = 0;
        keyboard.OnYield = [&] {
            if (++pauses == c.endAt) {
                ending = true;
                endsAfter = keyboard.Events.size();
            }
        };
        SendKeySequence(keyboard, ExpandKeyTokens(c.notation), ending);
        ASSERT_TRUE(ending) << c.notation;
        EXPECT_EQ(Events(keyboard.Events.begin() + static_cast<std::ptrdiff_t>(endsAfter), keyboard.Events.end()), c.tail)
            << c.notation;
    }
}

TEST(Sendkey2, EachCallStartsWithNoModifierHeld) {
    FakeKeyboard keyboard;
    EXPECT_EQ(Send(keyboard, Steps({Key(254)})), (Events{"down 18 56", "yield"}));
    EXPECT_EQ(Send(keyboard, Steps({"A"})), (Events{"down 16 42", "down 65 30", "up 65 30", "up 16 42", "yield"}));
}

TEST(Sendkey2, TypesExpandedTextAsWritten) {
    FakeKeyboard keyboard;
    EXPECT_EQ(Send(keyboard, ExpandKeyTokens("K\xE4_ENTER_")),
              (Events{"down 16 42", "down 75 37", "up 75 37", "up 16 42", "yield", "char 228", "yield", "down 13 28",
                      "up 13 28", "yield"}));
}

// A yield that runs a nested call, as a poll tick inside the typing can: the
// nested sequence goes out whole, then the outer call goes on with its own
// steps and its own ModifierHeld, although the caller's sequence changed.
TEST(Sendkey2, NestedCallInAYield) {
    FakeKeyboard keyboard;
    ExpandedSequence outer = Steps({Key(252), "A", Key(253)});
    bool nested = false;
    keyboard.OnYield = [&] {
        if (nested) return;
        nested = true;
        outer = Steps({"zzz"});
        SendKeySequence(keyboard, Steps({Key(250), "b", Key(251), "C"}));
    };
    SendKeySequence(keyboard, outer);
    EXPECT_EQ(keyboard.Events, (Events{
                                   "down 17 29", "yield",                          // outer: Ctrl down
                                   "down 16 42", "yield",                          // nested: Shift down
                                   "down 66 48", "up 66 48", "yield",              // b, plain
                                   "up 16 42", "yield",                            // Shift up
                                   "down 16 42", "down 67 46", "up 67 46", "up 16 42", "yield",  // C, Shift around
                                   "down 65 30", "up 65 30", "yield",              // outer: A, Ctrl still held
                                   "up 17 29", "yield",
                               }));
}

}  // namespace
