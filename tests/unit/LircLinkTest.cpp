// The link to the LIRC server: connecting, trying again after 2 s doubling
// to a minute (again from 2 s only after a connection that stood 30 s), at
// once after a resume, and a new address replacing the old.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "remote/LircLink.h"
#include "support/FakeLircConnection.h"

using namespace telvo::remote;

namespace {

using Calls = std::vector<std::string>;

TEST(LircLink, NoServerOrABadAddressTriesNothing) {
    for (const char* text : {"", "   ", "host name", "[::1", "pi:0", "pi:99999"}) {
        FakeLircConnection port;
        LircLink link(port);
        link.SetServer(text);
        EXPECT_TRUE(port.Calls.empty()) << text;
        EXPECT_EQ(link.State(), *text && std::string(text) != "   " ? LircLinkState::InvalidAddress : LircLinkState::NoServer)
            << text;
    }
}

TEST(LircLink, FailedTriesWaitTwoSecondsDoublingToAMinute) {
    FakeLircConnection port;
    LircLink link(port);
    link.SetServer(" localhost ");
    EXPECT_EQ(link.Server(), "localhost");
    EXPECT_EQ(port.Calls, (Calls{"Open localhost"}));
    EXPECT_EQ(link.State(), LircLinkState::Connecting);

    std::vector<std::uint32_t> delays;
    for (int attempt = 0; attempt < 8; ++attempt) {
        port.Calls.clear();
        link.Failed();
        ASSERT_EQ(link.State(), LircLinkState::Waiting);
        ASSERT_EQ(port.Calls.size(), 1u);
        delays.push_back(static_cast<std::uint32_t>(std::stoul(port.Calls[0].substr(5))));
        EXPECT_EQ(link.RetryAtMs(), port.Now + delays.back());
        port.Now += delays.back();
        link.Wake();
        EXPECT_EQ(link.State(), LircLinkState::Connecting);
    }
    EXPECT_EQ(delays, (std::vector<std::uint32_t>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));

    // A connection that stood 30 s and was lost starts again at 2 s.
    link.Connected();
    EXPECT_EQ(link.State(), LircLinkState::Connected);
    port.Now += 30000;
    port.Calls.clear();
    link.Failed();
    EXPECT_EQ(port.Calls, (Calls{"Wake 2000"}));
}

// A server that accepts and drops at once is tried less and less often; only
// a connection that stood 30 s starts the delay again.
TEST(LircLink, OnlyAConnectionThatStoodThirtySecondsStartsTheDelayAgain) {
    constexpr std::int64_t Refused = -1;  // the try fails without connecting
    const struct {
        const char* name;
        std::vector<std::int64_t> stood;  // per try: how long it stood, or Refused
        std::vector<std::uint32_t> delays;
    } cases[] = {
        {"accepted and dropped at once", {0, 0, 0, 0, 0, 0, 0}, {2000, 4000, 8000, 16000, 32000, 60000, 60000}},
        {"refused and dropped alike", {Refused, 0, Refused, 500}, {2000, 4000, 8000, 16000}},
        {"just short of 30 s", {Refused, Refused, 29999}, {2000, 4000, 8000}},
        {"30 s", {Refused, Refused, 30000, Refused}, {2000, 4000, 2000, 4000}},
        {"an hour after the longest delay", {0, 0, 0, 0, 0, 0, 3600000, 0}, {2000, 4000, 8000, 16000, 32000, 60000, 2000, 4000}},
    };
    for (const auto& c : cases) {
        FakeLircConnection port;
        LircLink link(port);
        link.SetServer("pi.local");
        std::vector<std::uint32_t> delays;
        for (const std::int64_t stood : c.stood) {
            if (stood != Refused) {
                link.Connected();
                port.Now += static_cast<std::uint64_t>(stood);
            }
            port.Calls.clear();
            link.Failed();
            ASSERT_EQ(port.Calls.size(), 1u) << c.name;
            delays.push_back(static_cast<std::uint32_t>(std::stoul(port.Calls[0].substr(5))));
            port.Now += delays.back();
            link.Wake();
        }
        EXPECT_EQ(delays, c.delays) << c.name;
    }
}

TEST(LircLink, AResumeTriesAtOnce) {
    FakeLircConnection port;
    LircLink link(port);
    link.SetServer("[::1]:9000");
    link.Failed();
    link.Wake();
    link.Failed();  // waiting 4 s now
    port.Calls.clear();
    link.Resumed();
    EXPECT_EQ(port.Calls, (Calls{"CancelWake", "Open [::1]:9000"}));
    link.Failed();
    EXPECT_EQ(port.Calls.back(), "Wake 2000");

    // Connected before the sleep: the connection may be gone, so it is made anew.
    link.Wake();
    link.Connected();
    port.Calls.clear();
    link.Resumed();
    EXPECT_EQ(port.Calls, (Calls{"Open [::1]:9000"}));
    EXPECT_EQ(link.State(), LircLinkState::Connecting);
    // While a try is under way a resume changes nothing.
    link.Resumed();
    EXPECT_EQ(port.Calls.size(), 1u);
}

TEST(LircLink, ANewAddressReplacesTheOldAtOnce) {
    const struct {
        const char* stateBefore;
        Calls closing;
    } cases[] = {{"connecting", {"Close"}}, {"connected", {"Close"}}, {"waiting", {"CancelWake"}}};
    for (const auto& c : cases) {
        FakeLircConnection port;
        LircLink link(port);
        link.SetServer("pi.local");
        if (std::string(c.stateBefore) != "connecting") link.Connected();
        if (std::string(c.stateBefore) == "waiting") link.Failed();
        port.Calls.clear();
        link.SetServer("192.168.1.20:8766");
        Calls expected = c.closing;
        expected.push_back("Open 192.168.1.20:8766");
        EXPECT_EQ(port.Calls, expected) << c.stateBefore;

        // No server any more: closed, nothing tried.
        port.Calls.clear();
        link.SetServer("");
        EXPECT_EQ(port.Calls, (Calls{"Close"})) << c.stateBefore;
        EXPECT_EQ(link.State(), LircLinkState::NoServer);
    }
}

TEST(LircLink, EventsThatDoNotFitTheStateChangeNothing) {
    FakeLircConnection port;
    LircLink link(port);
    link.Connected();
    link.Failed();
    link.Wake();
    link.Resumed();
    EXPECT_TRUE(port.Calls.empty());
    EXPECT_EQ(link.State(), LircLinkState::NoServer);

    link.SetServer("localhost");
    link.Connected();
    port.Calls.clear();
    link.Wake();  // a wake-up that was cancelled already
    link.Connected();
    EXPECT_TRUE(port.Calls.empty());
    link.Stop();
    EXPECT_EQ(port.Calls, (Calls{"Close"}));
    link.Failed();
    EXPECT_EQ(port.Calls.size(), 1u);
}

}  // namespace
