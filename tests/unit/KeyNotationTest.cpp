#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "keys/KeyNotation.h"
#include "support/KeySteps.h"
#include "support/SlowExpandKeyTokens.h"

using namespace telvo::keys;

namespace {

TEST(KeyNotation, EveryTokenAloneGivesItsKeyCode) {
    const std::pair<const char*, int> tokens[] = {
        {"_BKSP_", 8},     {"_TAB_", 9},      {"_ENTER_", 13},   {"_ESC_", 27},    {"_F1_", 228},
        {"_F2_", 229},     {"_F3_", 230},     {"_F4_", 231},     {"_F5_", 232},    {"_F6_", 233},
        {"_F7_", 234},     {"_F8_", 235},     {"_F9_", 236},     {"_F10_", 237},   {"_F11_", 238},
        {"_F12_", 239},    {"_HOME_", 240},   {"_END_", 241},    {"_UP_", 242},    {"_DOWN_", 243},
        {"_LEFT_", 244},   {"_RIGHT_", 245},  {"_PGUP_", 246},   {"_PGDN_", 247},  {"_INS_", 248},
        {"_DEL_", 249},    {"_SHDN_", 250},   {"_SHUP_", 251},   {"_CTRLDN_", 252}, {"_CTRLUP_", 253},
        {"_ALTDN_", 254},  {"_ALTUP_", 255},
        // The keys added after the first 32, each with a code of its own.
        {"_WINDN_", KeyCodeWindowsDown}, {"_WINUP_", KeyCodeWindowsUp}, {"_APPS_", KeyCodeApps},
        {"_VOLUP_", KeyCodeVolumeUp}, {"_VOLDN_", KeyCodeVolumeDown}, {"_MUTE_", KeyCodeVolumeMute},
        {"_PLAY_", KeyCodeMediaPlayPause}, {"_STOP_", KeyCodeMediaStop},
        {"_NEXTTRACK_", KeyCodeMediaNextTrack}, {"_PREVTRACK_", KeyCodeMediaPreviousTrack},
        {"_WEBBACK_", KeyCodeBrowserBack}, {"_WEBFWD_", KeyCodeBrowserForward},
        {"_WEBREFRESH_", KeyCodeBrowserRefresh}, {"_PRTSC_", KeyCodePrintScreen}, {"_BREAK_", KeyCodePause},
        {"_F13_", KeyCodeF13},      {"_F14_", KeyCodeF13 + 1},  {"_F15_", KeyCodeF13 + 2},
        {"_F16_", KeyCodeF13 + 3},  {"_F17_", KeyCodeF13 + 4},  {"_F18_", KeyCodeF13 + 5},
        {"_F19_", KeyCodeF13 + 6},  {"_F20_", KeyCodeF13 + 7},  {"_F21_", KeyCodeF13 + 8},
        {"_F22_", KeyCodeF13 + 9},  {"_F23_", KeyCodeF13 + 10}, {"_F24_", KeyCodeF13 + 11},
        {"_WAIT_", KeyCodeWait},
    };
    for (const auto& [token, code] : tokens) {
        EXPECT_EQ(ExpandKeyTokens(token), Steps({Key(static_cast<KeyCode>(code))})) << token;
        EXPECT_EQ(TokenName(static_cast<KeyCode>(code)), token);
    }
    // Every token of the table is in the list above, and no code is shared.
    EXPECT_EQ(std::size(tokens), KeyTokens.size());
    EXPECT_EQ(TokenName(KeyCodeWait + 1), "");
}

TEST(KeyNotation, Cases) {
    struct Case {
        std::string keySequence;
        ExpandedSequence expanded;
    };
    const Case cases[] = {
        {"", {}},
        {"Hello, World!", Steps({"Hello, World!"})},
        {"_ALTDN__F4__ALTUP_", Steps({Key(254), Key(231), Key(255)})},
        {"_CTRLDN_c_CTRLUP_", Steps({Key(252), "c", Key(253)})},
        // Names not in the table, and tokens in other case, are text.
        {"_SPACE_", Steps({"_SPACE_"})},
        {"_F25_", Steps({"_F25_"})},
        {"_F0_", Steps({"_F0_"})},
        {"_VOLUME_", Steps({"_VOLUME_"})},
        {"_WEBREFRESHX_", Steps({"_WEBREFRESHX_"})},
        {"_play_", Steps({"_play_"})},
        {"_Wait_", Steps({"_Wait_"})},
        {"_enter_", Steps({"_enter_"})},
        {"_Enter_", Steps({"_Enter_"})},
        {"_F1x_", Steps({"_F1x_"})},
        {"_ENTER", Steps({"_ENTER"})},
        {"ENTER_", Steps({"ENTER_"})},
        {"___", Steps({"___"})},
        // Shared underscores: the same token from left to right, different
        // tokens by their order in the table.
        {"_TAB__TAB_", Steps({Key(9), Key(9)})},
        {"_TAB_TAB_", Steps({Key(9), "TAB_"})},
        {"_TAB_TAB_TAB_", Steps({Key(9), "TAB", Key(9)})},
        {"__ENTER__", Steps({"_", Key(13), "_"})},
        {"_HOME_END_", Steps({Key(240), "END_"})},
        {"_END_HOME_", Steps({"_END", Key(240)})},
        {"_F2_F1_", Steps({"_F2", Key(228)})},
        {"_BKSP_TAB_ENTER_", Steps({Key(8), "TAB", Key(13)})},
        {"_DEL_INS_PGDN_PGUP_", Steps({"_DEL", Key(248), "PGDN", Key(246)})},
        // The same rule across the first 32 tokens and those added after
        // them: an old token wins a shared underscore wherever it stands.
        {"_END__WAIT_", Steps({Key(241), Key(KeyCodeWait)})},
        {"_TAB_PLAY_", Steps({Key(9), "PLAY_"})},
        {"_PLAY_TAB_", Steps({"_PLAY", Key(9)})},
        {"_F1_3_", Steps({Key(228), "3_"})},
        {"_F13_F1_", Steps({"_F13", Key(228)})},
        {"_WINDN_e_WINUP_", Steps({Key(KeyCodeWindowsDown), "e", Key(KeyCodeWindowsUp)})},
        {"_WINDN__SHDN__LEFT__SHUP__WINUP_",
         Steps({Key(KeyCodeWindowsDown), Key(250), Key(244), Key(251), Key(KeyCodeWindowsUp)})},
        {"_VOLUP_VOLDN_MUTE_", Steps({Key(KeyCodeVolumeUp), "VOLDN", Key(KeyCodeVolumeMute)})},
        {"_WAIT__WAIT_WAIT_", Steps({Key(KeyCodeWait), Key(KeyCodeWait), "WAIT_"})},
        // A replacement never forms a token.
        {"_SH_ENTER_DN_", Steps({"_SH", Key(13), "DN_"})},
        {"_CTRL_ALTUP_DN_", Steps({"_CTRL", Key(255), "DN_"})},
        // Text stays text, whatever its value: only tokens become keys.
        {"K\xE4se", Steps({"K\xE4se"})},
        {"\xFC\xE9\xF6\xFF", Steps({"\xFC\xE9\xF6\xFF"})},
        {"a\tb\r\x1B\b", Steps({"a\tb\r\x1B\b"})},
        {std::string("x\0y", 3), Steps({std::string_view("x\0y", 3)})},
        {"_\xE4_ENTER_", Steps({"_\xE4", Key(13)})},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandKeyTokens(c.keySequence), c.expanded) << c.keySequence;
}

// Random sequences from token fragments, whole tokens, underscores and
// letters, where shared underscores and near-tokens are common.
std::string RandomKeySequence(std::mt19937& random) {
    static const char* const fragments[] = {
        "_",   "_",    "__",   "_TAB_", "TAB", "_F1_", "F1", "F10", "_F12_", "HOME", "END", "_END_",
        "SH",  "DN",   "UP",   "_SHDN_", "CTRL", "ALT", "ENTER", "enter", "a", "Z", "1", "x_",
        "PG",  "_DEL_", "INS", "\xE4", "\t", " ", "_ALTUP_", "BKSP", "ESC", "RIGHT", "LEFT", "DOWN",
        "ALTUP", "ALTDN", "CTRLDN", "SHUP", "DEL", "PGDN", "F12", "F9", "_F",
        "WINDN", "_WINUP_", "APPS", "VOLUP", "_MUTE_", "PLAY", "STOP", "NEXTTRACK", "_PREVTRACK_",
        "WEBBACK", "WEBFWD", "_WEBREFRESH_", "PRTSC", "BREAK", "F13", "_F24_", "F2", "4", "WAIT", "_WAIT_",
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    std::string sequence;
    for (int count = length(random); count > 0; --count) sequence += fragments[pick(random)];
    return sequence;
}

// All names in one chain of shared underscores, in table order, in
// reverse, and interleaved.
TEST(KeyNotation, AgreesWithTheSlowExpansionOnLongChains) {
    // Each chain starts with the one underscore that the loop never adds: names are appended
    // without their leading one, so _HOME_ followed by _END_ becomes _HOME_END_.
    std::string forward = "_", backward = "_", interleaved = "_";
    for (std::size_t row = 0; row < KeyTokens.size(); ++row) {
        const std::string_view name = KeyTokens[row].Name.substr(1);
        const std::string_view reverseName = KeyTokens[KeyTokens.size() - 1 - row].Name.substr(1);
        forward += name;
        backward += reverseName;
        interleaved += row % 2 == 0 ? name : reverseName;
    }
    // In the last chain the second backward part shares an underscore with the first, but forward
    // keeps its own, so two underscores meet there and both neighbours can be whole tokens.
    for (const std::string& chain : {forward, backward, interleaved, backward + backward.substr(1) + forward})
        EXPECT_EQ(ExpandKeyTokens(chain), SlowExpandKeyTokens(chain)) << chain;
}

TEST(KeyNotation, AgreesWithTheSlowExpansionOnRandomSequences) {
    // The fixed seed makes a failing sequence come up again on the next run.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        const std::string sequence = RandomKeySequence(random);
        // Stops at the first difference instead of reporting thousands; the quotes make leading
        // and trailing blanks visible.
        ASSERT_EQ(ExpandKeyTokens(sequence), SlowExpandKeyTokens(sequence)) << '"' << sequence << '"';
    }
}

TEST(KeyNotation, LongSequencesExpandWhole) {
    // Far beyond 65,535 characters; each block expands on its own since it
    // ends in a letter.
    const std::string block = "_TAB_TAB_x_HOME_END_y";
    // The first _TAB_ uses up the shared underscore, so TAB_x is text up to _HOME_, which in turn
    // leaves END_y.
    const ExpandedSequence blockSteps = Steps({Key(9), "TAB_x", Key(240), "END_y"});
    std::string sequence;
    ExpandedSequence expected;
    while (sequence.size() < 200000) {
        sequence += block;
        // Plain appending is enough: a block ends in text and the next begins with a key, so no
        // two pieces of text meet at a join.
        expected.insert(expected.end(), blockSteps.begin(), blockSteps.end());
    }
    // A token at the very end shows that the tail is expanded too, not just carried along or cut
    // off.
    sequence += "_ALTUP_";
    expected.push_back(Key(255));
    EXPECT_EQ(ExpandKeyTokens(sequence), expected);
}

}  // namespace
