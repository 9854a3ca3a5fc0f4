// ExpandKeyTokens on 64 KiB sequences against the slow, direct transcription
// of the search-from-the-start expansion (the baseline, measured first in the
// same run), and the heap allocations of SendKeySequence.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

#include "AllocationCounter.h"
#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"
#include "support/NullKeyboard.h"
#include "support/SlowExpandKeyTokens.h"

using namespace telvo::keys;

namespace {

constexpr std::size_t SequenceSize = 64 * 1024;

// Words, blanks and punctuation, no underscore.
std::string PlainText() {
    const std::string words[] = {"remote ", "control ", "Player, ", "track 3. ", "Hello ", "World! ", "volume "};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < SequenceSize) text += words[random() % std::size(words)];
    text.resize(SequenceSize);
    return text;
}

// Tokens old and added, tokens sharing underscores (across the two too),
// near-tokens and a little text.
std::string DenseText() {
    const std::string fragments[] = {"_TAB_TAB_", "_HOME_END_", "_END_HOME_", "_CTRLDN_c_CTRLUP_", "__ENTER__",
                                     "_ALTDN__F4__ALTUP_", "_F13_", "_SH_ENTER_DN_", "x", "_", "_DEL_INS_PGDN_PGUP_",
                                     "_VOLUP_VOLDN_", "_WINDN_d_WINUP_", "_END__WAIT_", "_TAB_PLAY_", "_F1_3_",
                                     "_NEXTTRACK__PREVTRACK_", "_WEBREFRESH_F24_", "_MUTE__APPS_", "_WIN_"};
    std::mt19937 random(11);
    std::string text;
    while (text.size() < SequenceSize) text += fragments[random() % std::size(fragments)];
    text.resize(SequenceSize);
    return text;
}

const std::string& Input(int kind) {
    static const std::string plain = PlainText();
    static const std::string dense = DenseText();
    return kind == 0 ? plain : dense;
}

const char* InputName(int kind) { return kind == 0 ? "plain" : "dense"; }

// Nanoseconds per call of the baseline, by input, for the ratio.
std::map<int, double>& BaselineTimes() {
    static std::map<int, double> times;
    return times;
}

template <typename Expand>
double TimedLoop(benchmark::State& state, Expand expand) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(expand(input));
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.SetLabel(InputName(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    return elapsed.count() / static_cast<double>(state.iterations());
}

void BM_SlowExpandKeyTokens(benchmark::State& state) {
    BaselineTimes()[static_cast<int>(state.range(0))] =
        TimedLoop(state, [](const std::string& input) { return SlowExpandKeyTokens(input); });
}

void BM_ExpandKeyTokens(benchmark::State& state) {
    const double perCall = TimedLoop(state, [](const std::string& input) { return ExpandKeyTokens(input); });
    const auto baseline = BaselineTimes().find(static_cast<int>(state.range(0)));
    if (baseline != BaselineTimes().end()) state.counters["x_faster_than_slow"] = baseline->second / perCall;
}

// The baseline first, so that the ratio compares two measurements of this run.
BENCHMARK(BM_SlowExpandKeyTokens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ExpandKeyTokens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The sequence is passed as an lvalue, so each call makes its own copy: one
// allocation per call, whatever the length, and none per step.
void BM_SendKeySequence(benchmark::State& state) {
    const std::size_t steps = static_cast<std::size_t>(state.range(0));
    std::string text = Input(1).substr(0, steps / 2) + Input(0).substr(0, steps);
    ExpandedSequence sequence = ExpandKeyTokens(text);
    sequence.resize(steps);
    NullKeyboard keyboard;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = AllocationCount();
        SendKeySequence(keyboard, sequence);
        allocations += AllocationCount() - before;
    }
    benchmark::DoNotOptimize(keyboard.events);
    const auto calls = static_cast<double>(state.iterations());
    state.counters["allocations_per_call"] = static_cast<double>(allocations) / calls;
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / (calls * static_cast<double>(steps));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * steps));
}

BENCHMARK(BM_SendKeySequence)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace
