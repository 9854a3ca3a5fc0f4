#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "remote/LircReceiver.h"

using namespace telvo::remote;

namespace {

// Catalogue indices written as plain numbers; they have to follow the catalogue if its order
// changes.
constexpr ButtonIndex Power = 2, Five = 7, Mute = 23, VolumeUp = 27, ChannelUp = 29;

using Presses = std::vector<ButtonIndex>;

// One line of a server, count in hex.
std::string Line(unsigned count, std::string_view button, std::string_view remote = "tv") {
    // Room for the widest count: 8 hex digits of a 32-bit value and the NUL. The format pads to
    // two digits but doesn't cut, so 0x100 comes out as 100.
    char countText[16];
    std::snprintf(countText, sizeof countText, "%02x", count);
    return "0000000000eab154 " + std::string(countText) + " " + std::string(button) + " " + std::string(remote) + "\n";
}

// What arrives in one read, and when.
struct Read {
    std::uint64_t AtMs;
    // Need not end where a line ends: it may hold part of a line, or several lines.
    std::string Bytes;
};
using Reads = std::vector<Read>;

// The lines of a hold, one read each, gapMs apart: counts first, first + 1, ...
Reads Hold(std::string_view button, int lines, std::uint64_t gapMs, std::uint64_t startMs = 10000, unsigned first = 0,
           std::string_view remote = "tv") {
    Reads reads;
    // A first other than 0 looks like a connection made in the middle of a hold: with first 5 the
    // lines carry counts 5, 6, 7 and so on, and no count 0 is seen.
    for (int i = 0; i < lines; ++i)
        reads.push_back({startMs + static_cast<std::uint64_t>(i) * gapMs, Line(first + static_cast<unsigned>(i), button, remote)});
    return reads;
}

// Joins in the order given and doesn't sort by time, which the case of the clock going back relies
// on.
Reads operator+(Reads a, const Reads& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Reads At(std::uint64_t atMs, std::string bytes) { return {{atMs, std::move(bytes)}}; }

// Returns only the presses of this call, while the receiver keeps its state. A test can therefore
// feed a hold in pieces and check each piece by itself.
Presses Feed(LircReceiver& receiver, const Reads& reads, RepeatRule rule = {}) {
    Presses presses;
    for (const Read& read : reads) receiver.Receive(read.Bytes, read.AtMs, rule, presses);
    return presses;
}

// Starts with a new receiver, which has no bindings, so only standard names drive buttons here.
Presses Feed(const Reads& reads, RepeatRule rule = {}) {
    LircReceiver receiver;
    return Feed(receiver, reads, rule);
}

// The parentheses choose the constructor that takes a count and a value; braces would ask for a
// list of two elements.
Presses Times(int n, ButtonIndex button) { return Presses(static_cast<std::size_t>(n), button); }

struct Case {
    const char* name;
    Reads reads;
    // The most repeats per second, then whether repeats are switched off. Cases that leave it
    // empty have no repeat to pace.
    RepeatRule rule;
    Presses presses;
};

// A count 0 presses at once, and repeats can begin with the fifth line of a hold. What matters is
// the number of lines received, not the count they carry: a hold joined at count 5 first presses
// at count 9. Ten lines from count 0 at 20/s therefore give 1 + 6 = 7 presses.
TEST(LircReceiverTest, PressesAndHolds) {
    // Each of these lines would press Mute, so a packet that ended too early would show as extra
    // presses.
    std::string sixteenLines;
    for (int i = 0; i < 16; ++i) sixteenLines += Line(0, "KEY_MUTE");
    // At 5/s repeats are at least 200 ms apart. With lines every 150 ms they fall 600, 900 and
    // 1200 ms after the start, while 750, 1050 and 1350 come too early, so there are 4 presses
    // with the first. At 1/s a hold joined in the middle is timed from its first line: 990 ms is
    // too early and 1100 ms presses. The 29 and 30 are the bytes before the remote name, which
    // makes those lines exactly 256 and 255 bytes long without the LF.
    const Case cases[] = {
        {"a press", Hold("KEY_VOLUMEUP", 1, 0), {}, {VolumeUp}},
        {"ten lines 110 ms apart, 20/s", Hold("KEY_VOLUMEUP", 10, 110), {20, false}, Times(7, VolumeUp)},
        {"ten lines 150 ms apart, 5/s", Hold("KEY_VOLUMEUP", 10, 150), {5, false}, Times(4, VolumeUp)},
        {"ten lines 110 ms apart, 5/s", Hold("KEY_VOLUMEUP", 10, 110), {5, false}, Times(4, VolumeUp)},
        {"ten lines 150 ms apart, 20/s", Hold("KEY_VOLUMEUP", 10, 150), {20, false}, Times(7, VolumeUp)},
        {"repeat count out of range is held in 1..20", Hold("KEY_VOLUMEUP", 10, 60), {500, false}, Times(7, VolumeUp)},
        {"key-repeat disabled, 20/s", Hold("KEY_VOLUMEUP", 10, 110), {20, true}, {VolumeUp}},
        {"key-repeat disabled, 5/s", Hold("KEY_VOLUMEUP", 10, 150), {5, true}, {VolumeUp}},
        {"count 0 of the held button starts a new hold",
         Hold("KEY_VOLUMEUP", 3, 110, 0) + Hold("KEY_VOLUMEUP", 5, 110, 330), {20, false}, Times(3, VolumeUp)},
        {"a press of another button ends the hold",
         Hold("KEY_VOLUMEUP", 3, 110, 0) + Hold("KEY_MUTE", 1, 0, 330) + Hold("KEY_VOLUMEUP", 4, 110, 440, 3),
         {20, false}, {VolumeUp, Mute}},
        {"joined in the middle of a hold: its fifth line may press", Hold("KEY_VOLUMEUP", 10, 110, 0, 5), {20, false},
         Times(6, VolumeUp)},
        {"joined in the middle: its start paces the first repeat", Hold("KEY_VOLUMEUP", 11, 110, 0, 5), {1, false},
         {VolumeUp}},
        {"another remote does not continue the hold",
         Hold("KEY_VOLUMEUP", 1, 0, 0) + Hold("KEY_VOLUMEUP", 4, 110, 110, 1, "dvd"), {20, false}, {VolumeUp}},
        {"a release line ends the hold",
         Hold("KEY_VOLUMEUP", 2, 110, 0) + At(220, Line(0, "KEY_VOLUMEUP_UP")) + Hold("KEY_VOLUMEUP", 5, 110, 330, 2),
         {20, false}, {VolumeUp, VolumeUp}},
        {"the lircd 0.10 release suffix",
         Hold("KEY_VOLUMEUP", 2, 110, 0) + At(220, Line(0, "KEY_VOLUMEUP_EVUP")) + Hold("KEY_VOLUMEUP", 4, 110, 330, 2),
         {20, false}, {VolumeUp}},
        {"an unbound key presses nothing", Hold("KEY_OK", 10, 110), {20, false}, {}},
        {"an unbound count 0 ends the hold",
         Hold("KEY_VOLUMEUP", 3, 110, 0) + At(330, Line(0, "KEY_OK")) + Hold("KEY_VOLUMEUP", 3, 110, 440, 3),
         {20, false}, {VolumeUp}},
        {"a count past ff continues the hold",
         Hold("KEY_VOLUMEUP", 1, 0, 0) + Hold("KEY_VOLUMEUP", 4, 110, 110, 0xfe), {20, false}, Times(2, VolumeUp)},
        {"malformed lines are dropped and do not touch the hold",
         Hold("KEY_VOLUMEUP", 2, 110, 0) + At(220, "0000000000eab154 02 KEY_VOLUMEUP tv extra\n") +
             At(230, "zz 00 KEY_MUTE tv\n\n\r\n") + Hold("KEY_VOLUMEUP", 3, 110, 330, 2),
         {20, false}, Times(2, VolumeUp)},
        {"a line over 255 bytes is dropped, 255 bytes are a line",
         At(0, Line(0, "KEY_MUTE", std::string(256 - 29, 'r'))) + At(1, Line(0, "KEY_POWER", std::string(255 - 30, 'r'))),
         {}, {Power}},
        {"CR LF", At(0, "1 00 KEY_MUTE tv\r\n2 00 KEY_POWER tv\r\n"), {}, {Mute, Power}},
        {"a BEGIN ... END packet is skipped",
         At(0, "BEGIN\n" + Line(0, "KEY_MUTE") + "END\n" + Line(0, "KEY_POWER")), {}, {Power}},
        {"lircd's reload notice, then the hold goes on",
         Hold("KEY_VOLUMEUP", 4, 110, 0) + At(400, "BEGIN\nSIGHUP\nEND\n") + Hold("KEY_VOLUMEUP", 1, 0, 440, 4),
         {20, false}, Times(2, VolumeUp)},
        {"a BEGIN without END takes 16 lines", At(0, "BEGIN\n" + sixteenLines + Line(0, "KEY_POWER")), {}, {Power}},
        {"the clock going back repeats nothing", Hold("KEY_VOLUMEUP", 1, 0, 5000) + Hold("KEY_VOLUMEUP", 9, 0, 0, 1),
         {20, false}, {VolumeUp}},
    };
    // Each case has its own receiver, so no hold carries over. In the last one the time drops from
    // 5000 to 0; an unsigned difference would look like a very long gap there and let repeats
    // through.
    for (const Case& c : cases) EXPECT_EQ(Feed(c.reads, c.rule), c.presses) << c.name;
}

TEST(LircReceiverTest, BoundKeys) {
    LircBindings bindings;
    bindings.Set(Five, LircBinding{"KEY_OK", "tv"});
    bindings.Set(Mute, LircBinding{"KEY_SELECT", "*"});
    bindings.Set(Power, LircBinding{"KEY_VOLUMEUP", "*"});
    bindings.Set(ChannelUp, LircBinding{"KEY_UP", "tv"});
    LircReceiver receiver;
    receiver.SetBindings(bindings);
    // KEY_OK from dvd presses nothing, as its binding is for tv only. KEY_UP_UP from tv releases
    // the held KEY_UP, but from dvd it releases nothing and is an unbound key of its own. That
    // leaves six presses from nine lines.
    const std::string lines = Line(0, "KEY_OK") + Line(0, "KEY_OK", "dvd") + Line(0, "KEY_SELECT", "dvd") +
                              Line(0, "KEY_SELECT") + Line(0, "KEY_VOLUMEUP", "dvd") + Line(0, "KEY_UP") +
                              Line(0, "KEY_UP_UP") + Line(0, "KEY_UP") + Line(0, "KEY_UP_UP", "dvd");
    EXPECT_EQ(Feed(receiver, At(0, lines)), (Presses{Five, Mute, Mute, Power, ChannelUp, ChannelUp}));
}

TEST(LircReceiverTest, NewBindingsReachTheHoldInProgress) {
    LircReceiver receiver;
    EXPECT_EQ(Feed(receiver, Hold("KEY_OK", 4, 110, 0), {20, false}), Presses{});
    LircBindings bindings;
    bindings.Set(Five, LircBinding{"KEY_OK", "*"});
    receiver.SetBindings(bindings);
    // The four lines received while the key was unbound still count, so these are the fifth and
    // sixth of the hold and both press.
    EXPECT_EQ(Feed(receiver, Hold("KEY_OK", 2, 110, 440, 4), {20, false}), Times(2, Five));
    ASSERT_TRUE(receiver.LastSignal());
    EXPECT_EQ(receiver.LastSignal()->Drives, (LircMatch{Five, LircMatchKind::Binding}));
    receiver.SetBindings({});
    // The last signal's button is looked up again when the bindings change, without waiting for
    // another line.
    EXPECT_EQ(receiver.LastSignal()->Drives, LircMatch{});
}

// The same bytes give the same presses however they are cut into reads.
TEST(LircReceiverTest, LinesSplitOverReads) {
    const std::string bytes = Line(0, "KEY_VOLUMEUP") + Line(1, "KEY_VOLUMEUP") + "BEGIN\r\nSIGHUP\r\nEND\r\n" +
                              Line(0, "KEY_OK") + "garbage " + std::string(300, 'x') + "\n" + Line(0, "KEY_MUTE") +
                              "0000000000eab154 00 KEY_POWER tv\r\n" + Line(0, "KEY_MUTE_UP") + Line(0, "KEY_5");
    // KEY_OK is unbound, the garbage line is malformed and too long, and KEY_MUTE_UP comes while
    // KEY_POWER is held, so it isn't a release. Four presses remain. The test stops on a mismatch,
    // because the comparisons below all rest on this result.
    const Presses whole = Feed(At(0, bytes));
    ASSERT_EQ(whole, (Presses{VolumeUp, Mute, Power, Five}));

    // Includes both ends, where one of the two reads is empty, and the cuts between a CR and its
    // LF.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
        ASSERT_EQ(Feed(At(0, bytes.substr(0, cut)) + At(0, bytes.substr(cut))), whole) << "cut at " << cut;
    Reads bytewise;
    for (const char c : bytes) bytewise.push_back({0, std::string(1, c)});
    EXPECT_EQ(Feed(bytewise), whole);

    LircReceiver receiver;
    Feed(receiver, bytewise);
    EXPECT_EQ(receiver.LastSignal()->Button, "KEY_5");
}

TEST(LircReceiverTest, BufferStaysBounded) {
    LircReceiver receiver;
    Presses presses;
    const std::string noLineEnd(4096, 'x');
    for (int i = 0; i < 64; ++i) {
        receiver.Receive(noLineEnd, 0, {}, presses);
        // After 64 reads 262144 bytes have come without a line end. The one byte allowed beyond
        // the longest line leaves room for a CR that may belong to the line end.
        ASSERT_LE(receiver.BufferedBytes(), LircMaxLineLength + 1);
    }
    // The LF ends the overlong line, which is dropped whole; only the line after it counts.
    receiver.Receive("\n" + Line(0, "KEY_MUTE"), 0, {}, presses);
    EXPECT_EQ(presses, Presses{Mute});
    EXPECT_EQ(receiver.BufferedBytes(), 0u);
}

TEST(LircReceiverTest, ResetDropsThePartialLineAndTheHold) {
    LircReceiver receiver;
    EXPECT_EQ(Feed(receiver, Hold("KEY_VOLUMEUP", 4, 110, 0), {20, false}), Presses{VolumeUp});
    // The start of a KEY_MUTE line. Were it kept over the reset, "TE tv" would complete it and
    // press Mute.
    EXPECT_EQ(Feed(receiver, At(440, "0000000000eab154 00 KEY_MU")), Presses{});
    receiver.Reset();
    EXPECT_EQ(receiver.BufferedBytes(), 0u);
    // The rest of the cut line is no line; the hold's fifth line arrives on the
    // new connection as the first of a hold joined in the middle.
    EXPECT_EQ(Feed(receiver, At(450, "TE tv\n") + Hold("KEY_VOLUMEUP", 4, 110, 450, 4), {20, false}), Presses{});
    EXPECT_EQ(Feed(receiver, Hold("KEY_VOLUMEUP", 1, 0, 900, 8), {20, false}), Presses{VolumeUp});
    EXPECT_EQ(receiver.LastSignal()->Count, 8u);
}

TEST(LircReceiverTest, LastSignal) {
    LircReceiver receiver;
    EXPECT_FALSE(receiver.LastSignal());
    struct Step {
        std::string line;
        std::uint64_t code;
        std::uint32_t count;
        std::string_view button;
        bool release;
        LircMatch drives;
    };
    // The steps share one receiver and build on each other. The third is a release only because
    // KEY_VOLUMEUP is held, and is shown without its suffix; the same line again finds nothing
    // held and is shown whole. The code may change within a hold, as between the first two steps.
    // A malformed line or a skipped packet leaves the last signal as it was.
    const Step steps[] = {
        {"0000000000eab154 00 KEY_VOLUMEUP tv\n", 0xeab154, 0, "KEY_VOLUMEUP", false, {VolumeUp, LircMatchKind::StandardName}},
        {"1f 1a3 KEY_VOLUMEUP tv\n", 0x1f, 0x1a3, "KEY_VOLUMEUP", false, {VolumeUp, LircMatchKind::StandardName}},
        {"1f 00 KEY_VOLUMEUP_UP tv\n", 0x1f, 0, "KEY_VOLUMEUP", true, {VolumeUp, LircMatchKind::StandardName}},
        {"1f 00 KEY_VOLUMEUP_UP tv\n", 0x1f, 0, "KEY_VOLUMEUP_UP", false, {}},  // nothing held: a key of its own
        {"2 00 KEY_OK tv\n", 2, 0, "KEY_OK", false, {}},
        {"3 00 KEY_OK tv extra\n", 2, 0, "KEY_OK", false, {}},  // malformed: no signal
        {"BEGIN\n4 00 KEY_POWER tv\nEND\n", 2, 0, "KEY_OK", false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        Feed(receiver, At(0, step.line));
        const std::optional<LircLastSignal>& last = receiver.LastSignal();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->Code, step.code);
        EXPECT_EQ(last->Count, step.count);
        EXPECT_EQ(last->Button, step.button);
        EXPECT_EQ(last->Remote, "tv");
        EXPECT_EQ(last->Release, step.release);
        EXPECT_EQ(last->Drives, step.drives);
    }
}

TEST(LircReceiverTest, LearningTakesTheNextNewPress) {
    LircReceiver receiver;
    // A hold that began before learning presses nothing while it waits.
    EXPECT_EQ(Feed(receiver, Hold("KEY_MUTE", 4, 110, 0), {20, false}), Presses{Mute});
    // Four lines of the hold have come by now, so without learning the next one, at 440 ms, would
    // press Mute.
    receiver.StartLearning();
    EXPECT_EQ(receiver.Learning(), LircLearning::WaitingForKey);
    EXPECT_EQ(Feed(receiver, Hold("KEY_MUTE", 6, 110, 440, 4), {20, false}), Presses{});
    EXPECT_FALSE(receiver.TakeLearnedKey());

    // The learned key's whole hold presses nothing.
    EXPECT_EQ(Feed(receiver, Hold("KEY_VOLUMEUP", 10, 110, 2000), {20, false}), Presses{});
    EXPECT_EQ(receiver.Learning(), LircLearning::HoldingLearnedKey);
    // The key is handed out once, and the next call gives nothing. Taking it doesn't end the state
    // in which its hold is kept from pressing.
    EXPECT_EQ(receiver.TakeLearnedKey(), (LircKey{"KEY_VOLUMEUP", "tv"}));
    EXPECT_FALSE(receiver.TakeLearnedKey());
    EXPECT_EQ(receiver.LastSignal()->Button, "KEY_VOLUMEUP");

    // Its release ends learning; the next press is a press.
    Feed(receiver, At(3200, Line(0, "KEY_VOLUMEUP_UP")));
    EXPECT_EQ(receiver.Learning(), LircLearning::Off);
    EXPECT_EQ(Feed(receiver, Hold("KEY_VOLUMEUP", 1, 0, 3300)), Presses{VolumeUp});
}

TEST(LircReceiverTest, LearnedHoldEndsWithAnotherKeyOrAPause) {
    struct LearnCase {
        const char* name;
        Reads after;  // the lines after the learned count 0 at 0 ms
        Presses presses;
        LircLearning learning;
    };
    // A count 0 only 110 ms after the last line still belongs to the learned hold, but after 1000
    // ms it is a new press. A repeat of another key ends learning as well; as a hold joined in the
    // middle it presses Mute at its fifth line, at 550 ms.
    const LearnCase cases[] = {
        {"count 0 of the same key in the hold's pace", Hold("KEY_VOLUMEUP", 1, 0, 110) + Hold("KEY_VOLUMEUP", 8, 110, 220, 1),
         {}, LircLearning::HoldingLearnedKey},
        {"count 0 of another key", At(110, Line(0, "KEY_MUTE")), {Mute}, LircLearning::Off},
        {"count 0 of the same key after a pause", At(1000, Line(0, "KEY_VOLUMEUP")), {VolumeUp}, LircLearning::Off},
        {"the same key from another remote", At(110, Line(0, "KEY_VOLUMEUP", "dvd")), {VolumeUp}, LircLearning::Off},
        {"a repeat of another key", Hold("KEY_MUTE", 5, 110, 110, 3), {Mute}, LircLearning::Off},
    };
    for (const LearnCase& c : cases) {
        LircReceiver receiver;
        receiver.StartLearning();
        EXPECT_EQ(Feed(receiver, At(0, Line(0, "KEY_VOLUMEUP")) + c.after, {20, false}), c.presses) << c.name;
        EXPECT_EQ(receiver.Learning(), c.learning) << c.name;
        // The learned key can still be taken after another key or a pause has ended learning.
        EXPECT_EQ(receiver.TakeLearnedKey(), (LircKey{"KEY_VOLUMEUP", "tv"})) << c.name;
    }
}

TEST(LircReceiverTest, LearningCancelledOrInterrupted) {
    LircReceiver receiver;
    receiver.StartLearning();
    receiver.CancelLearning();
    EXPECT_EQ(receiver.Learning(), LircLearning::Off);
    EXPECT_EQ(Feed(receiver, Hold("KEY_MUTE", 1, 0)), Presses{Mute});
    EXPECT_FALSE(receiver.TakeLearnedKey());

    // A cancel after the key came leaves its hold pressing nothing.
    receiver.StartLearning();
    Feed(receiver, Hold("KEY_VOLUMEUP", 1, 0, 20000));
    EXPECT_TRUE(receiver.TakeLearnedKey());
    receiver.CancelLearning();
    EXPECT_EQ(Feed(receiver, Hold("KEY_VOLUMEUP", 9, 110, 20110, 1), {20, false}), Presses{});

    // A connection lost or renewed ends the learning: the next key presses.
    receiver.StartLearning();
    receiver.Reset();
    EXPECT_EQ(receiver.Learning(), LircLearning::Off);
    EXPECT_EQ(Feed(receiver, Hold("KEY_MUTE", 1, 0, 30000, 0, "dvd")), Presses{Mute});
    EXPECT_FALSE(receiver.TakeLearnedKey());
}

}  // namespace
