#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "remote/ReceiverPoll.h"
#include "support/FakeReceiverLibrary.h"

using namespace telvo::remote;

namespace {

using Calls = std::vector<std::string>;

struct Accepted {
    std::uint8_t Code;
    ReceiverInterface Mode;
    bool operator==(const Accepted&) const = default;
};

class PollTest : public ::testing::Test {
protected:
    FakeReceiverLibrary library;
    std::vector<Accepted> accepted;
    ReceiverPoll poll{library, [this](std::uint8_t code, ReceiverInterface mode) { accepted.push_back({code, mode}); }};

    // Binds, then forgets the calls made by the binding.
    void BindReadyFlag() {
        ASSERT_STREQ(poll.BindReceiver(), "Telvo Remote");
        library.Calls.clear();
    }
};

TEST_F(PollTest, InterfaceSelectionByExports) {
    struct Case {
        bool loads;
        ReceiverEntryPoints exports;
        ReceiverInterface mode;
        const char* caption;
        Calls calls;
    };
    const Case cases[] = {
        {true, {true, true, true, true}, ReceiverInterface::ReadyFlag, "Telvo Remote", {"Load avertv32.dll", "Flag 0"}},
        {true, {true, true, true, false}, ReceiverInterface::ReadyFlag, "Telvo Remote", {"Load avertv32.dll", "Flag 0"}},
        {true, {false, true, false, false}, ReceiverInterface::Plain, "AVerMedia remote control", {"Load avertv32.dll"}},
        {true, {true, true, false, true}, ReceiverInterface::Plain, "AVerMedia remote control", {"Load avertv32.dll"}},
        {true, {false, true, true, true}, ReceiverInterface::Plain, "AVerMedia remote control", {"Load avertv32.dll"}},
        {true, {true, false, true, true}, ReceiverInterface::None, "Telvo Remote: connect failed!", {"Load avertv32.dll"}},
        {true, {false, false, false, false}, ReceiverInterface::None, "Telvo Remote: connect failed!", {"Load avertv32.dll"}},
        {false, {true, true, true, true}, ReceiverInterface::None, "Telvo Remote: connect failed!", {"Load avertv32.dll"}},
    };
    for (const Case& c : cases) {
        FakeReceiverLibrary lib;
        lib.Loads = c.loads;
        lib.Exports = c.exports;
        ReceiverPoll p(lib, nullptr);
        EXPECT_STREQ(p.BindReceiver(), c.caption);
        EXPECT_EQ(p.ReceiverMode, c.mode);
        EXPECT_EQ(p.TimerEnabled(), c.mode != ReceiverInterface::None);
        EXPECT_EQ(lib.Calls, c.calls);
    }
}

TEST_F(PollTest, NoInterfaceTicksAreIdleAndCallNothing) {
    library.Loads = false;
    poll.BindReceiver();
    library.Calls.clear();
    poll.LastCode = 7;
    poll.RepeatCounter = 2;
    poll.Button1Click(false);
    EXPECT_TRUE(library.Calls.empty());
    EXPECT_EQ(poll.LastCode, 0);
    EXPECT_EQ(poll.RepeatCounter, 0);
    EXPECT_TRUE(accepted.empty());
}

TEST_F(PollTest, ReadyFlagReadCallsAndValidity) {
    struct Case {
        std::int32_t ready;
        std::int32_t value;
        Calls calls;
        bool accepted;
        std::uint8_t code;
    };
    const Case cases[] = {
        {1, 0x47, {"Ready", "Flag 1", "Get", "Flag 1"}, false, 0},   // bit 7 clear: dropped
        {1, 0xE3, {"Ready", "Flag 1", "Get", "Flag 1"}, true, 0xA3}, // bit 6 cleared
        {1, 0x1A3, {"Ready", "Flag 1", "Get", "Flag 0"}, true, 0xA3}, // bits above 7 cleared
        {1, 0x80, {"Ready", "Flag 1", "Get", "Flag 0"}, true, 0x80},
        {1, 0x7F, {"Ready", "Flag 1", "Get", "Flag 1"}, false, 0},
        {1, -1, {"Ready", "Flag 1", "Get", "Flag 1"}, true, 0xBF},
        {0, 0xE3, {"Ready"}, false, 0},
        {2, 0xE3, {"Ready"}, false, 0},   // only exactly 1 means a code is waiting
        {-1, 0xE3, {"Ready"}, false, 0},
    };
    BindReadyFlag();
    for (const Case& c : cases) {
        library.Calls.clear();
        accepted.clear();
        poll.LastCode = 0x11;  // a value no case produces, to see whether it changes
        poll.RepeatCounter = 2;
        library.Readings = {{c.ready, c.value}};
        poll.Button1Click(false);
        EXPECT_EQ(library.Calls, c.calls) << c.value;
        if (c.accepted) {
            EXPECT_EQ(accepted, (std::vector<Accepted>{{c.code, ReceiverInterface::ReadyFlag}})) << c.value;
            EXPECT_EQ(poll.LastCode, c.code);
            EXPECT_EQ(poll.RepeatCounter, 2);  // acceptance never resets it
        } else {
            EXPECT_TRUE(accepted.empty()) << c.value;
            const bool idle = c.ready != 1;
            EXPECT_EQ(poll.LastCode, idle ? 0 : 0x11) << c.value;
            EXPECT_EQ(poll.RepeatCounter, idle ? 0 : 2) << c.value;
        }
    }
}

TEST_F(PollTest, RepeatFilterTransitions) {
    constexpr std::uint8_t K = 0xA3, P = 0x98;
    struct Case {
        std::uint8_t lastCode, repeatCounter;
        FakeReceiverLibrary::Reading reading;
        std::uint8_t lastAfter, counterAfter;
        bool accepted;
    };
    const Case cases[] = {
        {K, 2, {0, 0}, 0, 0, false},           // no code waiting: idle
        {K, 3, {1, 0x23}, K, 3, false},        // bit 7 clear: unchanged
        {P, 1, {1, K}, K, 1, true},            // a different code
        {P, 3, {1, K}, K, 3, true},
        {0, 0, {1, K}, K, 0, true},
        {K, 0, {1, K}, K, 1, false},           // a repeat within the delay
        {K, 2, {1, K}, K, 3, false},
        {K, 3, {1, K}, K, 3, true},            // past the delay every repeat counts
        {K, 2, {1, K | 0x40}, K, 3, false},    // bit 6 does not make another code
    };
    BindReadyFlag();
    for (const Case& c : cases) {
        accepted.clear();
        poll.LastCode = c.lastCode;
        poll.RepeatCounter = c.repeatCounter;
        library.Readings = {c.reading};
        poll.Button1Click(false);
        EXPECT_EQ(poll.LastCode, c.lastAfter);
        EXPECT_EQ(poll.RepeatCounter, c.counterAfter);
        EXPECT_EQ(!accepted.empty(), c.accepted);
    }
}

// Readings tick by tick through both interfaces: which ticks accept a code,
// the codes the dispatch gets, and the state the poll is left in.
TEST(PollSequences, TicksThatAcceptACode) {
    // A ready-flag tick with no code waiting.
    constexpr std::int32_t NoCode = INT32_MIN;
    // The reading of each tick, runs of (value, ticks).
    using Runs = std::vector<std::pair<std::int32_t, int>>;
    struct Case {
        const char* name;
        ReceiverInterface mode;
        bool disableRepeat;
        Runs readings;
        std::vector<int> accepting;  // 1-based tick numbers
        std::vector<std::uint8_t> codes;
        std::uint8_t lastCode, repeatCounter;
    };
    const Case cases[] = {
        // A held button gives a press, pauses for three ticks, then repeats
        // at every tick.
        {"held button", ReceiverInterface::ReadyFlag, false, {{0xE3, 10}}, {1, 5, 6, 7, 8, 9, 10},
         std::vector<std::uint8_t>(7, 0xA3), 0xA3, 3},
        // Disable key-repeat: one press per hold. The switch ends the tick
        // before the filter, so the counter never moves.
        {"held button, repeat disabled", ReceiverInterface::ReadyFlag, true, {{0xE3, 10}}, {1}, {0xA3}, 0xA3, 0},
        // After an idle tick the same button counts again.
        {"held, let go, held again, repeat disabled", ReceiverInterface::ReadyFlag, true,
         {{0xE3, 10}, {NoCode, 1}, {0xE3, 2}}, {1, 12}, {0xA3, 0xA3}, 0xA3, 0},
        // A second button held after the delay repeats at once.
        {"second button after the delay", ReceiverInterface::ReadyFlag, false, {{0xA3, 5}, {0x98, 3}},
         {1, 5, 6, 7, 8}, {0xA3, 0xA3, 0x98, 0x98, 0x98}, 0x98, 3},
        // Plain: a first 0 equals the starting LastCode and is dropped; a held
        // value counts once; alternating values count on every tick; the
        // delay plays no part.
        {"plain", ReceiverInterface::Plain, false,
         {{0, 1}, {0x58, 3}, {0x78, 1}, {0x58, 1}, {0x78, 1}, {0x00, 2}}, {2, 5, 6, 7, 8},
         {0x58, 0x78, 0x58, 0x78, 0x00}, 0x00, 0},
        // Neither does DisableRepeat.
        {"plain, repeat disabled", ReceiverInterface::Plain, true, {{0x58, 2}}, {1}, {0x58}, 0x58, 0},
        // The value is compared whole but kept as its low byte.
        {"plain value above 255", ReceiverInterface::Plain, false, {{0x108, 2}}, {1, 2}, {0x08, 0x08}, 0x08, 0},
    };
    for (const Case& c : cases) {
        FakeReceiverLibrary library;
        if (c.mode == ReceiverInterface::Plain) library.Exports = {false, true, false, false};
        std::vector<Accepted> accepted;
        ReceiverPoll poll(library, [&](std::uint8_t code, ReceiverInterface mode) { accepted.push_back({code, mode}); });
        poll.BindReceiver();
        ASSERT_EQ(poll.ReceiverMode, c.mode) << c.name;
        library.Calls.clear();

        int ticks = 0;
        for (const auto& [value, count] : c.readings) {
            for (int n = 0; n < count; ++n) {
                if (c.mode == ReceiverInterface::Plain) library.Values.push_back(value);
                else library.Readings.push_back(value == NoCode ? FakeReceiverLibrary::Reading{0, 0}
                                                                : FakeReceiverLibrary::Reading{1, value});
            }
            ticks += count;
        }
        std::vector<int> accepting;
        for (int tick = 1; tick <= ticks; ++tick) {
            const std::size_t before = accepted.size();
            poll.Button1Click(c.disableRepeat);
            if (accepted.size() != before) accepting.push_back(tick);
        }
        EXPECT_EQ(accepting, c.accepting) << c.name;
        std::vector<Accepted> codes;
        for (const std::uint8_t code : c.codes) codes.push_back({code, c.mode});
        EXPECT_EQ(accepted, codes) << c.name;
        EXPECT_EQ(poll.LastCode, c.lastCode) << c.name;
        EXPECT_EQ(poll.RepeatCounter, c.repeatCounter) << c.name;
        // The plain interface is read with no ready check and no flag calls.
        if (c.mode == ReceiverInterface::Plain) EXPECT_EQ(library.Calls, Calls(ticks, "Get")) << c.name;
    }
}

TEST_F(PollTest, NestedTickDuringDispatch) {
    // The dispatch types with message pumping, so a tick can run inside it.
    BindReadyFlag();
    std::vector<Accepted> order;
    bool nested = false;
    ReceiverPoll p(library, [&](std::uint8_t code, ReceiverInterface mode) {
        order.push_back({code, mode});
        if (!nested) {
            nested = true;
            p.Button1Click(false);
        }
    });
    p.ReceiverMode = ReceiverInterface::ReadyFlag;
    library.Readings = {{1, 0xA3}, {1, 0x98}};
    p.Button1Click(false);
    EXPECT_EQ(order, (std::vector<Accepted>{{0xA3, ReceiverInterface::ReadyFlag}, {0x98, ReceiverInterface::ReadyFlag}}));
    EXPECT_EQ(p.LastCode, 0x98);
}

TEST(PollInterval, OneThousandDivCountHeldInRange) {
    const int expected[] = {1000, 500, 333, 250, 200, 166, 142, 125, 111, 100,
                            90,   83,  76,  71,  66,  62,  58,  55,  52,  50};
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(PollIntervalForCount(n), expected[n - 1]) << n;
    EXPECT_EQ(PollIntervalForCount(0), 1000);
    EXPECT_EQ(PollIntervalForCount(-5), 1000);
    EXPECT_EQ(PollIntervalForCount(99), 50);
    EXPECT_EQ(StartPollInterval, 100);
}

}  // namespace
