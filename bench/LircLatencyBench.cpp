// From a LIRC server's line to its first key event, against the card's poll:
// the engine with ports that answer at once (a null keyboard), a profile
// whose "Volume +" types one key. Each iteration carries out one press from
// each source, in turn, and times both:
// - lirc: a line delivered as the socket's read (count 00 KEY_VOLUMEUP) to
//   the end of its typing;
// - card: the tick that finds the code ready, to the end of its typing (and
//   the tick after it, which finds the button released).
// Counters: x_of_card_tick (the line's cost over the tick's), and
// card_wait_ms: what the card's press waits for its tick on top, half the
// poll interval on average (100 ms at the start), where a line is handled
// when it arrives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/RemoteEngine.h"
#include "support/FakeDesktop.h"
#include "support/FakeLircConnection.h"
#include "support/FakeSettingsFile.h"
#include "support/NullKeyboard.h"

using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;

namespace {

// The card's library with one code waiting when asked, answering at once and
// keeping no record (the fake of the tests logs every call).
class ReadyReceiver : public ReceiverLibraryPort {
public:
    std::int32_t Waiting = -1;
    bool LoadReceiverLibrary(const char*) override { return true; }
    ReceiverEntryPoints Resolved() const override { return {true, true, true, true}; }
    std::int32_t IsRemoteDataReady() override { return Waiting >= 0 ? 1 : 0; }
    std::int32_t GetRemoteData() override {
        const std::int32_t value = Waiting;
        Waiting = -1;
        return value;
    }
    void SetRemoteFlag(std::int32_t) override {}
};

void BM_LineToKeyAgainstTheCardsTick(benchmark::State& state) {
    ReadyReceiver receiver;
    NullKeyboard keyboard;
    FakeDesktop desktop;
    FakeSettingsFile files;
    FakeLircConnection lirc;
    std::string paths;
    for (int b = 0; b < ButtonCount; ++b) paths += std::to_string(b) + "=" + (b == 27 ? "v" : "") + "\r\n";
    files.Files["C:\\Telvo\\remote.ini"] = "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Player\r\n" + paths +
                                          "[Lirc]\r\nServer=localhost\r\n";
    RemoteEngine engine(EnginePorts{receiver, keyboard, desktop, files, lirc, "C:\\Telvo\\"});
    engine.Start();
    lirc.Events->LircConnected();
    desktop.Caption = "Music Player";
    const std::string line = "0000000000000001 00 KEY_VOLUMEUP bench\n";

    using Clock = std::chrono::steady_clock;
    Clock::duration lircTime{}, cardTime{};
    for (auto _ : state) {
        const auto lircStart = Clock::now();
        lirc.Events->LircReceived(line);
        const auto cardStart = Clock::now();
        receiver.Waiting = 0x8E;  // "Volume +" in the ready-flag interface
        engine.Tick();
        const auto cardEnd = Clock::now();
        engine.Tick();  // released
        lircTime += cardStart - lircStart;
        cardTime += cardEnd - cardStart;
        lirc.Now += 1000;
    }
    const double lircNs = std::chrono::duration<double, std::nano>(lircTime).count() / static_cast<double>(state.iterations());
    const double cardNs = std::chrono::duration<double, std::nano>(cardTime).count() / static_cast<double>(state.iterations());
    state.counters["lirc_ns"] = lircNs;
    state.counters["card_tick_ns"] = cardNs;
    state.counters["x_of_card_tick"] = lircNs / cardNs;
    state.counters["card_wait_ms"] = engine.PollInterval() / 2.0;
    benchmark::DoNotOptimize(keyboard.events);
}
BENCHMARK(BM_LineToKeyAgainstTheCardsTick);

}  // namespace
