// The LIRC receiver's cost per line, against the baseline of only finding
// the line ends of the same bytes (memchr), measured first in the same run:
// what a line costs from its bytes to its press, before the dispatch. The
// bytes are 64 KiB of what a server sends: holds, presses of standard names,
// bound and unbound keys, a reload notice now and then; read whole, in 1 KiB
// reads and in 40-byte reads (most lines split over two).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "remote/LircReceiver.h"

using namespace telvo::remote;

namespace {

constexpr std::size_t StreamSize = 64 * 1024;

struct Stream {
    std::string Bytes;
    std::size_t Lines = 0;
};

const Stream& ServerBytes() {
    static const Stream stream = [] {
        const char* const buttons[] = {"KEY_VOLUMEUP", "KEY_CHANNELDOWN", "KEY_OK", "KEY_5", "KEY_NUMERIC_7", "KEY_PLAY"};
        std::mt19937 random(5);
        Stream s;
        char line[128];
        while (s.Bytes.size() < StreamSize) {
            if (random() % 50 == 0) {
                s.Bytes += "BEGIN\nSIGHUP\nEND\n";
                s.Lines += 3;
                continue;
            }
            const char* button = buttons[random() % std::size(buttons)];
            const unsigned holdLines = 1 + random() % 12;
            for (unsigned count = 0; count < holdLines; ++count) {
                std::snprintf(line, sizeof line, "%016llx %02x %s Hauppauge_350\n", 0xeab154ull, count, button);
                s.Bytes += line;
                ++s.Lines;
            }
        }
        return s;
    }();
    return stream;
}

double& BaselineNsPerLine() {
    static double ns = 0;
    return ns;
}

void BM_LineEndScan(benchmark::State& state) {
    const Stream& stream = ServerBytes();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* p = stream.Bytes.data();
        const char* end = p + stream.Bytes.size();
        while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            p = static_cast<const char*>(lf) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    BaselineNsPerLine() = elapsed.count() / static_cast<double>(state.iterations() * stream.Lines);
    state.counters["ns/line"] = BaselineNsPerLine();
}

void BM_LircReceive(benchmark::State& state) {
    const Stream& stream = ServerBytes();
    const auto readSize = static_cast<std::size_t>(state.range(0));
    LircBindings bindings;
    bindings.Set(5, LircBinding{"KEY_OK", "*"});
    LircReceiver receiver;
    receiver.SetBindings(bindings);
    std::vector<ButtonIndex> presses;
    presses.reserve(stream.Lines);
    std::uint64_t now = 0;
    const auto readAll = [&] {
        presses.clear();
        for (std::size_t pos = 0; pos < stream.Bytes.size(); pos += readSize, now += 110)
            receiver.Receive(std::string_view(stream.Bytes).substr(pos, readSize), now, {20, false}, presses);
    };
    readAll();  // the receiver's strings reach their size here

    const std::size_t allocationsBefore = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        readAll();
        benchmark::DoNotOptimize(presses.data());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double lines = static_cast<double>(state.iterations() * stream.Lines);
    const double nsPerLine = elapsed.count() / lines;
    state.counters["ns/line"] = nsPerLine;
    state.counters["presses/pass"] = static_cast<double>(presses.size());
    state.counters["allocations/line"] = static_cast<double>(AllocationCount() - allocationsBefore) / lines;
    if (BaselineNsPerLine() > 0) state.counters["x_line_end_scan"] = nsPerLine / BaselineNsPerLine();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.Bytes.size()));
}

}  // namespace

// The baseline first, so that the ratio compares two measurements of this run.
BENCHMARK(BM_LineEndScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LircReceive)->Arg(StreamSize)->Arg(1024)->Arg(40)->Unit(benchmark::kMicrosecond);
