// The Win32 LIRC connection against servers of the tests on loopback: the
// events and their order, failures, re-entrant handlers, a flood (and what
// the rest of the program gets meanwhile), wake-ups and resume.
#include "support/LircTestServer.h"

#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/Waits.h"
#include "win32/Win32LircConnection.h"

using telvo::remote::LircConnectionEvents;
using telvo::remote::LircServerAddress;
using telvo::win32::LircConnectionOptions;
using telvo::win32::Win32LircConnection;

namespace {

// Every event in order; the bytes of all LircReceived calls; whether a call
// came nested inside another or inside a call of the port.
struct Recorder : LircConnectionEvents {
    // A name is added before its hook runs, so an event nested in a handler would stand right
    // after the one it interrupted.
    std::vector<std::string> events;
    std::string bytes;
    std::size_t largestChunk = 0;
    int depth = 0;
    int deepest = 0;
    // Raised only by the fixture's Open and Close around the port call; a handler that calls the
    // connection directly leaves it as it is.
    bool insidePortCall = false;
    int eventsInsidePortCall = 0;
    std::function<void()> onConnected;
    std::function<void(std::string_view)> onReceived;

    int Count(std::string_view name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }

    void LircConnected() override { Record("connected", onConnected); }
    void LircFailed() override { Record("failed", {}); }
    void LircWake() override { Record("wake", {}); }
    void LircResumed() override { Record("resumed", {}); }
    void LircReceived(std::string_view received) override {
        // Added before the hook runs, so a handler that reads the total finds its own chunk
        // already counted.
        bytes.append(received);
        largestChunk = std::max(largestChunk, received.size());
        // The wrapper lets Record run a hook that takes an argument. Capturing by reference holds
        // because Record calls it before returning; with no hook set, the null function is
        // skipped.
        Record("received", onReceived ? std::function<void()>([&] { onReceived(received); }) : nullptr);
    }

private:
    void Record(const char* name, const std::function<void()>& then) {
        events.push_back(name);
        if (insidePortCall) ++eventsInsidePortCall;
        // The depth goes up before the comparison, so events that come one after another leave
        // deepest at 1 and a nested one makes it 2.
        deepest = std::max(deepest, ++depth);
        // Lowers the depth when the hook throws as well; otherwise each event after a failed
        // handler would look nested.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        if (then) then();
    }
};

// What an event handler of the program does while it types: lets every
// waiting message run.
void DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Handles what waits in this thread's queue now, and what that posts.
void Settle() {
    PumpUntil([] { return !InputOrPostedMessagesWaiting(); }, 2000);
}

// Numbered lines make a lost or swapped piece visible: for i = 4 the line is "0000000000eab104 01
// KEY_4 tv". The numbers start from 0 again in each call.
std::string Lines(int count, const char* remote = "tv") {
    std::string lines;
    char line[80];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%016x %02x KEY_%d %s\n", 0xeab100 + i, i % 3, i, remote);
        lines += line;
    }
    return lines;
}

// A window of the test whose messages say when the loop reached them.
class Witness {
public:
    Witness() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LircConnectionTestWitness";
        // A second witness in the same process finds the class registered already; the call then
        // fails and the existing class serves it.
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        // Set only once the window exists, so messages sent during its creation find a null
        // pointer and take the default path.
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Witness() { DestroyWindow(window_); }
    HWND Window() const { return window_; }
    std::function<void(UINT)> onMessage;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Witness*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && (message == WM_USER || message == WM_TIMER)) {
            // A Windows timer repeats until it is killed; a second tick would overwrite what the
            // test noted at the first one.
            if (message == WM_TIMER) KillTimer(window, wParam);
            if (self->onMessage) self->onMessage(message);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

class LircConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { Make({}); }

    // Destroys the old connection before building the next, so a test can change the options that
    // SetUp chose. The recorder is kept, along with what it has already noted.
    void Make(LircConnectionOptions options) {
        connection.reset();
        connection = std::make_unique<Win32LircConnection>(
            [this] {
                ++handlerErrors;
                try {
                    // A bare throw works only while the adapter is handling the exception, so this
                    // callback has to be called from inside its catch block; elsewhere it would
                    // end the process.
                    throw;
                } catch (const std::exception& error) {
                    lastHandlerError = error.what();
                }
            },
            std::move(options));
        connection->SetEvents(recorder);
    }

    // An event raised before the port call returns is counted in eventsInsidePortCall; events are
    // meant to come from the message loop instead.
    void Open(const std::string& host, std::uint16_t port) {
        recorder.insidePortCall = true;
        connection->Open(LircServerAddress{host, port});
        recorder.insidePortCall = false;
    }

    void Close() {
        recorder.insidePortCall = true;
        connection->Close();
        recorder.insidePortCall = false;
    }

    // Counts from the start of the recording and accepts more than asked for, so tests that care
    // about duplicates compare the whole event list afterwards.
    bool PumpUntilCount(std::string_view event, int count, DWORD milliseconds = 5000) {
        return PumpUntil([&] { return recorder.Count(event) >= count; }, milliseconds);
    }

    bool PumpUntilBytes(std::size_t size, DWORD milliseconds = 5000) {
        return PumpUntil([&] { return recorder.bytes.size() >= size; }, milliseconds);
    }

    // Connected to server, which has taken the client.
    void Connect(LircTestServer& server, const std::string& host = "127.0.0.1") {
        ASSERT_TRUE(server.Listening());
        Open(host, server.Port());
        // This waits for the first connection of a test; after a reopening, a test has to wait for
        // a count of 2 itself.
        ASSERT_TRUE(PumpUntilCount("connected", 1));
        // TCP can complete a connection while it is still in the server's backlog, so without this
        // wait a test might send before the server holds a client.
        ASSERT_TRUE(server.WaitForAccepted(1));
    }

    Recorder recorder;
    int handlerErrors = 0;
    std::string lastHandlerError;
    // Declared after the recorder and therefore destroyed before it, so the connection does not
    // outlive the object its events go to.
    std::unique_ptr<Win32LircConnection> connection;
};

TEST_F(LircConnectionTest, ConnectsWithKeepAliveAndDeliversLinesInOrder) {
    LircTestServer server;
    Connect(server);
    EXPECT_TRUE(connection->KeepAliveOn());
    const std::string lines = Lines(40);
    // The first ten lines have 29 bytes and the others 30, 1190 in total. Slices of 97 bytes cut
    // across them: the first ends 10 bytes into the fourth line, and the thirteenth holds the last
    // 26 bytes.
    for (std::size_t at = 0; at < lines.size(); at += 97) server.Send(lines.substr(at, 97));
    ASSERT_TRUE(PumpUntilBytes(lines.size()));
    EXPECT_EQ(recorder.bytes, lines);
    EXPECT_EQ(recorder.events.front(), "connected");
    // TCP may join or split the slices, so the number of chunks is open; the check is that nothing
    // but chunks follows the one connect.
    EXPECT_EQ(recorder.Count("received"), static_cast<int>(recorder.events.size()) - 1);
    EXPECT_EQ(recorder.eventsInsidePortCall, 0);
    EXPECT_EQ(recorder.deepest, 1);
}

// The server sends and closes before the program reads anything: every byte
// still comes, then the failure, then nothing.
TEST_F(LircConnectionTest, ServerClosingDeliversWhatItSentThenFails) {
    LircTestServer server;
    Connect(server);
    // 300 lines make 9190 bytes, so with at most 1024 bytes a call they need at least nine calls,
    // and the close must wait behind them.
    const std::string lines = Lines(300);
    server.Send(lines);
    server.CloseClients();
    ASSERT_TRUE(server.WaitUntilDone());
    ASSERT_TRUE(PumpUntilCount("failed", 1));
    EXPECT_EQ(recorder.bytes, lines);
    EXPECT_EQ(recorder.events.back(), "failed");
    EXPECT_LE(recorder.largestChunk, 1024u);
    // Gives a late chunk or a second failure the chance to arrive before the checks are repeated.
    Settle();
    EXPECT_EQ(recorder.events.back(), "failed");
    EXPECT_EQ(recorder.Count("failed"), 1);
}

TEST_F(LircConnectionTest, RefusedPortFailsFromTheLoop) {
    Open("127.0.0.1", LircTestServer::UnusedPort());
    // No message has been handled since Open, so a failure seen here would have been raised inside
    // the call.
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_TRUE(PumpUntilCount("failed", 1));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(recorder.eventsInsidePortCall, 0);
}

// Connects can take the full 3 s when loopback drops the connection; the
// timeout is made small.
TEST_F(LircConnectionTest, ConnectTimesOutAgainstAFullBacklog) {
    LircTestServer::Options options;
    // Clients that are not accepted stay in the backlog. Once it is full, a further connect gets
    // no answer, which leads to the timeout instead of a refusal.
    options.Accept = false;
    options.Backlog = 1;
    LircTestServer server(options);
    ASSERT_TRUE(server.Listening());
    ASSERT_GE(server.FillBacklog(), 0) << "the backlog never filled";
    Make({.ConnectTimeoutMs = 300});
    Open("127.0.0.1", server.Port());
    // The 10 s only limit the test's own wait; the adapter is expected to give up after its 300
    // ms.
    ASSERT_TRUE(PumpUntilCount("failed", 1, 10000));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
}

TEST_F(LircConnectionTest, WinsockThatCannotLoadFailsFromTheLoop) {
    // The load failure has to take the same path as a refused connect: no exception from Open, and
    // one failure later from the loop.
    Make({.WinsockLibrary = "C:\\no such folder\\ws2_32.dll"});
    EXPECT_NO_THROW(Open("127.0.0.1", 8765));
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_TRUE(PumpUntilCount("failed", 1));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
}

struct HostCase {
    const char* host;
    LircTestServer::Loopback server;
};

class LircConnectionHostTest : public LircConnectionTest, public ::testing::WithParamInterface<HostCase> {};

// "localhost" may give ::1 first while the server listens on 127.0.0.1 only.
TEST_P(LircConnectionHostTest, ConnectsByNameOrAddress) {
    LircTestServer::Options options;
    options.Address = GetParam().server;
    LircTestServer server(options);
    // A machine without IPv6 cannot listen on ::1, which says nothing about the adapter.
    if (!server.Listening()) GTEST_SKIP() << "no loopback address of this family";
    Connect(server, GetParam().host);
    server.Send("0000000000eab154 00 KEY_PLAY tv\n");
    // The line has 32 bytes with its newline: 16 for the code, 2 for the repeat count, 8 for the
    // key, 2 for the remote, 3 spaces and the newline.
    ASSERT_TRUE(PumpUntilBytes(32));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "received"}));
}

INSTANTIATE_TEST_SUITE_P(Hosts, LircConnectionHostTest,
                         ::testing::Values(HostCase{"localhost", LircTestServer::Loopback::IPv4},
                                           HostCase{"127.0.0.1", LircTestServer::Loopback::IPv4},
                                           HostCase{"::1", LircTestServer::Loopback::IPv6}));

// The families getaddrinfo gives for localhost, in order.
std::vector<int> LocalhostFamilies() {
    WSADATA data{};
    // Winsock counts its startups, so this pair can stand beside the adapter's own use without
    // ending it.
    WSAStartup(MAKEWORD(2, 2), &data);
    ADDRINFOA hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type, and the
    // comparison in SetUp would fail.
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOA* found = nullptr;
    std::vector<int> families;
    // A failed lookup leaves the list empty, which SetUp then reports as a wrong hosts file.
    if (getaddrinfo("localhost", "8765", &hints, &found) == 0) {
        for (const ADDRINFOA* address = found; address; address = address->ai_next) {
            families.push_back(address->ai_family);
        }
        freeaddrinfo(found);
    }
    WSACleanup();
    return families;
}

// Run under scripts/with-hosts with localhost as ::1, then 127.0.0.1, as
// Windows resolves it (CTest: platform_tests_localhost_both_families).
class LircLocalhostBothFamilies : public LircConnectionTest {
protected:
    void SetUp() override {
        LircConnectionTest::SetUp();
        ASSERT_EQ(LocalhostFamilies(), (std::vector<int>{AF_INET6, AF_INET})) << "not run with the test's hosts file";
    }
};

TEST_F(LircLocalhostBothFamilies, RefusedFirstAddressThenTheNext) {
    LircTestServer server;
    Connect(server, "localhost");
    server.Send("0000000000eab154 00 KEY_PLAY tv\n");
    ASSERT_TRUE(PumpUntilBytes(32));
    // The refused address must leave no trace: a failure is due only when no address is left to
    // try.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "received"}));
}

// ::1 never answers (its backlog is full), 127.0.0.1 on the same port does.
TEST_F(LircLocalhostBothFamilies, SilentFirstAddressTimesOutThenTheNext) {
    LircTestServer::Options silentOptions;
    silentOptions.Address = LircTestServer::Loopback::IPv6;
    silentOptions.Accept = false;
    silentOptions.Backlog = 1;
    LircTestServer silent(silentOptions);
    ASSERT_TRUE(silent.Listening());
    ASSERT_GE(silent.FillBacklog(), 0) << "the backlog never filled";
    LircTestServer::Options answeringOptions;
    // Open takes one port for whichever addresses the name gives, so both servers have to share
    // it.
    answeringOptions.Port = silent.Port();
    LircTestServer answering(answeringOptions);
    if (!answering.Listening()) GTEST_SKIP() << "port " << silent.Port() << " of 127.0.0.1 is taken";
    // The silent address uses up 300 ms, well within the 5 s that Connect waits for the second
    // one.
    Make({.ConnectTimeoutMs = 300});
    Connect(answering, "localhost");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"connected"});
}

// A lookup closed or replaced before its result came: the result is dropped,
// whatever the order the lookups end in.
TEST_F(LircConnectionTest, LookupClosedOrReplacedDeliversNothing) {
    LircTestServer dropped;
    LircTestServer taken;
    ASSERT_TRUE(dropped.Listening() && taken.Listening());
    Open("localhost", dropped.Port());
    Close();
    // The lookup's thread has ended by then, but a result it posted could still be in the queue;
    // Settle brings it out before the list is checked.
    ASSERT_TRUE(WaitFor([] { return Win32LircConnection::LookupsRunning() == 0; }));
    Settle();
    EXPECT_TRUE(recorder.events.empty());

    Open("localhost", dropped.Port());
    // Replaces the lookup above without a Close in between. Either may finish first, and only the
    // second may lead to a connection.
    Open("localhost", taken.Port());
    ASSERT_TRUE(PumpUntilCount("connected", 1));
    ASSERT_TRUE(taken.WaitForAccepted(1));
    taken.Send("0000000000eab154 00 KEY_PLAY tv\n");
    ASSERT_TRUE(PumpUntilBytes(32));
    ASSERT_TRUE(WaitFor([] { return Win32LircConnection::LookupsRunning() == 0; }));
    Settle();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "received"}));
    // The outdated result must not even start a connect, which the event list alone would not
    // show.
    EXPECT_EQ(dropped.Accepted(), 0);
    EXPECT_EQ(recorder.eventsInsidePortCall, 0);
}

TEST_F(LircConnectionTest, ClosedConnectionDeliversNothing) {
    LircTestServer server;
    Connect(server);
    // Nothing is pumped before Close, so these bytes are still undelivered when the connection
    // ends and have to be dropped.
    server.Send(Lines(20));
    ASSERT_TRUE(server.WaitUntilDone());
    Close();
    ASSERT_TRUE(server.WaitForClosedByClient(1));
    // More data and then a close from the server's side: neither may turn into an event, not even
    // a failure.
    server.Send(Lines(20));
    server.CloseClients();
    ASSERT_TRUE(server.WaitUntilDone());
    Settle();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"connected"});
    EXPECT_EQ(connection->KeepAliveOn(), false);
}

// Adapters destroyed while their lookups run: the threads end on their own
// and nothing reaches the events.
TEST_F(LircConnectionTest, DestroyedDuringLookup) {
    LircTestServer server;
    ASSERT_TRUE(server.Listening());
    // Each Make destroys the connection before it, possibly in the middle of its lookup; the reset
    // after the loop does so for the last one.
    for (int i = 0; i < 3; ++i) {
        Make({});
        Open("localhost", server.Port());
    }
    connection.reset();
    // The count belongs to the class, so it can be read with no connection left. Waiting for zero
    // also keeps these threads from running on into the next test.
    ASSERT_TRUE(WaitFor([] { return Win32LircConnection::LookupsRunning() == 0; }));
    Settle();
    EXPECT_TRUE(recorder.events.empty());
}

enum class Inside { Close, Open };

class LircConnectionReentryTest : public LircConnectionTest, public ::testing::WithParamInterface<Inside> {};

// The handler of the first bytes lets messages run while more bytes wait,
// then closes or replaces the connection: no nested event, and nothing of the
// old connection after.
TEST_P(LircConnectionReentryTest, HandlerThatPumpsThenClosesOrReopens) {
    LircTestServer first;
    LircTestServer second;
    ASSERT_TRUE(second.Listening());
    Connect(first);
    const std::string opening = "0000000000eab154 00 KEY_PLAY tv\n";
    bool acted = false;
    std::size_t bytesWhenActed = 0;
    recorder.onReceived = [&](std::string_view) {
        // The handler runs again for the bytes of the second server and must not close or reopen a
        // second time.
        if (acted) return;
        acted = true;
        // The server has finished sending before the handler pumps, so there is something that
        // could come in nested.
        first.Send(Lines(200));
        ASSERT_TRUE(first.WaitUntilDone());
        DispatchWaitingMessages();
        // Taken after the pumping: it has to equal the 32 bytes of the opening line, as the 200
        // further lines must wait until the handler returns.
        bytesWhenActed = recorder.bytes.size();
        if (GetParam() == Inside::Close) {
            connection->Close();
        } else {
            connection->Open(LircServerAddress{"127.0.0.1", second.Port()});
        }
        // Messages about the old connection may still be queued after it was closed or replaced;
        // running them here must not raise an event inside the handler.
        DispatchWaitingMessages();
    };
    first.Send(opening);
    ASSERT_TRUE(PumpUntil([&] { return acted; }));
    EXPECT_EQ(bytesWhenActed, opening.size()) << "bytes came nested inside the handler";
    ASSERT_TRUE(first.WaitForClosedByClient(1));
    if (GetParam() == Inside::Open) {
        // The connect to the first server is already in the count, so the second one makes it 2.
        ASSERT_TRUE(PumpUntilCount("connected", 2));
        ASSERT_TRUE(second.WaitForAccepted(1));
        second.Send("second\n");
        ASSERT_TRUE(PumpUntilBytes(opening.size() + 7));
    }
    // The first server goes on sending and then closes; a stale socket would show up as extra
    // bytes or as a failure.
    first.Send(Lines(10));
    first.CloseClients();
    ASSERT_TRUE(first.WaitUntilDone());
    Settle();
    EXPECT_EQ(recorder.bytes, GetParam() == Inside::Open ? opening + "second\n" : opening);
    const std::vector<std::string> expected = GetParam() == Inside::Open
        ? std::vector<std::string>{"connected", "received", "connected", "received"}
        : std::vector<std::string>{"connected", "received"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.deepest, 1);
}

INSTANTIATE_TEST_SUITE_P(Inside, LircConnectionReentryTest, ::testing::Values(Inside::Close, Inside::Open));

class LircConnectionFloodTest : public LircConnectionTest, public ::testing::WithParamInterface<bool> {};

// A few MiB as fast as the server can: at most 1 KiB a call, in order, never
// nested even when the handler lets messages run, and a message posted at
// the start is handled long before the end. (What timers, paints and input
// get meanwhile is the next test's.)
TEST_P(LircConnectionFloodTest, FloodInBoundedChunksLetsOtherMessagesThrough) {
    const bool handlerPumps = GetParam();
    LircTestServer server;
    Connect(server);
    std::string flood;
    while (flood.size() < 4 * 1024 * 1024) flood += Lines(1000);
    Witness witness;
    std::size_t bytesAtWitness = 0;
    witness.onMessage = [&](UINT) { bytesAtWitness = recorder.bytes.size(); };
    bool posted = false;
    recorder.onReceived = [&](std::string_view) {
        // Posted from the first chunk, so the message enters the queue while the flood is under
        // way. If posting fails, the flag stays false and the next chunk tries again.
        if (!posted) posted = PostMessageA(witness.Window(), WM_USER, 0, 0) != FALSE;
        // Nested already (a fault): no further nesting, which would recurse
        // through the whole flood.
        if (handlerPumps && recorder.depth == 1) DispatchWaitingMessages();
    };
    server.Send(flood);
    ASSERT_TRUE(PumpUntilBytes(flood.size(), 60000)) << recorder.bytes.size() << " bytes came";
    // Compared as a plain condition because a failed EXPECT_EQ would print both strings of over 4
    // MiB.
    EXPECT_TRUE(recorder.bytes == flood) << "the bytes differ";
    EXPECT_LE(recorder.largestChunk, 1024u);
    // Zero is also the starting value, so this fails if the witness was not reached at all.
    EXPECT_GT(bytesAtWitness, 0u);
    // The witness has to get its turn within the first half, that is with about 2 MiB still to
    // come.
    EXPECT_LT(bytesAtWitness, flood.size() / 2);
    EXPECT_EQ(recorder.deepest, 1);
}

INSTANTIATE_TEST_SUITE_P(Handler, LircConnectionFloodTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pumping" : "Plain"; });

// Microseconds on a monotonic clock.
std::int64_t NowUs() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency * 1000000 + now.QuadPart % frequency * 1000000 / frequency;
}

// A window in front, as the program's would be: it counts the ticks of a
// timer, and says when a paint and a key (F13, which nothing else takes)
// reached it.
class Desk {
public:
    static constexpr UINT_PTR TimerId = 1;

    Desk() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LircConnectionTestDesk";
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "Flood desk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                  300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetForegroundWindow(window_);
        SetFocus(window_);
    }
    ~Desk() {
        DestroyWindow(window_);
        CloseHandle(painted);
        CloseHandle(keyed);
    }
    HWND Window() const { return window_; }

    std::vector<std::int64_t> ticks;  // when each came
    bool counting = false;
    // Set by the window when a paint or the key came, with its time.
    HANDLE painted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE keyed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<std::int64_t> paintedAt{0};
    std::atomic<std::int64_t> keyedAt{0};

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Desk*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && message == WM_TIMER && wParam == TimerId) {
            if (self->counting) self->ticks.push_back(NowUs());
            return 0;
        }
        if (self && message == WM_PAINT) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            self->paintedAt = NowUs();
            SetEvent(self->painted);
            return 0;
        }
        if (self && message == WM_KEYDOWN && wParam == VK_F13) {
            self->keyedAt = NowUs();
            SetEvent(self->keyed);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

// While the server floods the connection with lines (more than 4 MiB, as
// fast as the socket takes them) the rest of the program goes on: a 50 ms
// timer misses at most a tenth of its ticks and never waits over 100 ms, and
// a paint or a key asked for from another thread is handled within 100 ms.
// Posted messages always come before timers, paints and input, so reading
// must not keep the queue full of them.
TEST_F(LircConnectionTest, FloodLeavesTimersPaintsAndKeysTheirTurn) {
    constexpr std::int64_t MeasureUs = 2500000;
    constexpr std::int64_t TickUs = 50000;
    constexpr std::int64_t BoundUs = 100000;
    constexpr std::int64_t HandlerUs = 200;
    LircTestServer server;
    Connect(server);
    Desk desk;
    ASSERT_TRUE(WaitForForeground(desk.Window()));
    Settle();

    std::string block;
    while (block.size() < 1024 * 1024) block += Lines(1000);
    std::size_t given = 0;
    const auto keepFlooding = [&] {
        while (server.Waiting() < 2) {
            server.Send(block);
            ++given;
        }
    };
    for (int i = 0; i < 4; ++i) {
        server.Send(block);
        ++given;
    }
    // Each read costs the handler 0.2 ms, as the program's work on it does:
    // the socket is then never empty when the next read comes.
    recorder.onReceived = [&](std::string_view) {
        const std::int64_t until = NowUs() + HandlerUs;
        while (NowUs() < until) {
        }
    };
    ASSERT_TRUE(PumpUntilBytes(1));

    // From another thread, so that a starved loop cannot put the asking off:
    // a paint, then the key, each waited for, again and again.
    std::atomic<bool> probing{true};
    std::atomic<bool> probed{false};
    std::vector<std::int64_t> paintUs;
    std::vector<std::int64_t> keyUs;
    std::thread prober([&] {
        const auto probe = [&](HANDLE done, std::atomic<std::int64_t>& doneAt, const std::function<void()>& ask,
                               std::vector<std::int64_t>& latencies) {
            ResetEvent(done);
            const std::int64_t asked = NowUs();
            ask();
            latencies.push_back(WaitForSingleObject(done, 3000) == WAIT_OBJECT_0 ? doneAt - asked : 3000000);
            Sleep(100);
        };
        while (probing) {
            probe(desk.painted, desk.paintedAt, [&] { InvalidateRect(desk.Window(), nullptr, FALSE); }, paintUs);
            probe(desk.keyed, desk.keyedAt,
                  [] {
                      INPUT keys[2]{};
                      keys[0].type = keys[1].type = INPUT_KEYBOARD;
                      keys[0].ki.wVk = keys[1].ki.wVk = VK_F13;
                      keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
                      SendInput(2, keys, sizeof(INPUT));
                  },
                  keyUs);
        }
        probed = true;
    });

    // The program's loop: one message at a time.
    desk.counting = true;
    SetTimer(desk.Window(), Desk::TimerId, static_cast<UINT>(TickUs / 1000), nullptr);
    const std::int64_t start = NowUs();
    std::int64_t end = start;
    while ((end = NowUs()) - start < MeasureUs) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        keepFlooding();
    }
    desk.counting = false;
    KillTimer(desk.Window(), Desk::TimerId);
    const std::size_t bytesInTime = recorder.bytes.size();
    probing = false;
    // The last probe may wait for the loop.
    PumpUntil([&] { return probed.load(); }, 10000);
    prober.join();

    std::int64_t longestGap = 0;
    std::int64_t last = start;
    for (const std::int64_t tick : desk.ticks) {
        longestGap = std::max(longestGap, tick - last);
        last = tick;
    }
    longestGap = std::max(longestGap, end - last);
    const std::int64_t expectedTicks = (end - start) / TickUs;
    const std::int64_t slowestPaint = paintUs.empty() ? 0 : *std::max_element(paintUs.begin(), paintUs.end());
    const std::int64_t slowestKey = keyUs.empty() ? 0 : *std::max_element(keyUs.begin(), keyUs.end());
    std::printf("flood: %zu of %lld ticks, longest gap %lld ms, slowest of %zu paints %lld ms, of %zu keys %lld ms, "
                "%zu KiB read in %lld ms\n",
                desk.ticks.size(), static_cast<long long>(expectedTicks), static_cast<long long>(longestGap / 1000),
                paintUs.size(), static_cast<long long>(slowestPaint / 1000), keyUs.size(),
                static_cast<long long>(slowestKey / 1000), bytesInTime / 1024,
                static_cast<long long>((end - start) / 1000));

    ASSERT_TRUE(PumpUntilBytes(given * block.size(), 60000)) << recorder.bytes.size() << " bytes came";
    EXPECT_LT(bytesInTime, given * block.size()) << "the flood ended before the measurement did";
    EXPECT_GE(static_cast<std::int64_t>(desk.ticks.size()) * 10, expectedTicks * 9);
    EXPECT_LE(longestGap, BoundUs);
    EXPECT_FALSE(paintUs.empty());
    EXPECT_FALSE(keyUs.empty());
    EXPECT_LE(slowestPaint, BoundUs);
    EXPECT_LE(slowestKey, BoundUs);
    std::string sent;
    for (std::size_t i = 0; i < given; ++i) sent += block;
    EXPECT_TRUE(recorder.bytes == sent) << "the bytes differ";
    EXPECT_LE(recorder.largestChunk, 1024u);
    EXPECT_EQ(recorder.deepest, 1);
}

TEST_F(LircConnectionTest, HandlerExceptionGoesToTheCallbackAndTheConnectionGoesOn) {
    // The recorder notes the event before the hook throws, so Connect still finds its "connected"
    // and goes on.
    recorder.onConnected = [] { throw std::runtime_error("handler failed"); };
    LircTestServer server;
    Connect(server);
    EXPECT_EQ(handlerErrors, 1);
    EXPECT_EQ(lastHandlerError, "handler failed");
    server.Send("0000000000eab154 00 KEY_PLAY tv\n");
    ASSERT_TRUE(PumpUntilBytes(32));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "received"}));
}

struct PowerCase {
    WPARAM event;
    int resumed;
};

// Sent to the adapter's window as Windows broadcasts it to top-level windows.
TEST_F(LircConnectionTest, ResumeFromSleepIsReported) {
    // The wake-up is cancelled at once, so it cannot add an event to the lists checked below.
    connection->WakeAfter(60000);
    connection->CancelWake();
    HWND window = connection->Window();
    ASSERT_NE(window, nullptr);
    // A message-only window has a different parent and gets no broadcasts, so it would miss the
    // real notification while passing the direct sends below.
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "not a top-level window";
    const PowerCase cases[] = {
        {PBT_APMRESUMEAUTOMATIC, 1}, {PBT_APMRESUMESUSPEND, 1}, {PBT_APMSUSPEND, 0}, {PBT_APMPOWERSTATUSCHANGE, 0}};
    for (const PowerCase& power : cases) {
        recorder.events.clear();
        EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, power.event, 0), TRUE);
        // The report may come from the loop after SendMessage has returned, so the queue is
        // emptied before counting.
        Settle();
        EXPECT_EQ(recorder.Count("resumed"), power.resumed) << "event " << power.event;
        // Together with the count above, this rules out an event of any other kind.
        EXPECT_EQ(recorder.events.size(), static_cast<std::size_t>(power.resumed));
    }
}

// A wake-up asked for before, replaced or cancelled, never comes: a witness
// timer between the two times sees none.
TEST_F(LircConnectionTest, WakeAfterReplacedOrCancelled) {
    for (const bool cancel : {false, true}) {
        recorder.events.clear();
        Witness witness;
        bool witnessed = false;
        // A value that no count can have, so the check for 0 passes only if the witness noted one.
        int wakesAtWitness = -1;
        witness.onMessage = [&](UINT) {
            witnessed = true;
            wakesAtWitness = recorder.Count("wake");
        };
        const std::uint64_t start = connection->NowMs();
        // The first wake-up would be due at 20 ms, the witness looks at 150 ms and the replacement
        // is due at 800 ms. A wake seen by the witness can therefore only be the old one.
        connection->WakeAfter(20);
        if (cancel) connection->CancelWake();
        connection->WakeAfter(800);
        SetTimer(witness.Window(), 1, 150, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return witnessed; }));
        EXPECT_EQ(wakesAtWitness, 0) << (cancel ? "cancelled" : "replaced");
        ASSERT_TRUE(PumpUntilCount("wake", 1));
        EXPECT_GT(connection->NowMs(), start);
        Settle();
        // Exactly one wake-up, so the replacement does not repeat and the first did not turn up
        // late.
        EXPECT_EQ(recorder.events, std::vector<std::string>{"wake"});
    }
}

}  // namespace
