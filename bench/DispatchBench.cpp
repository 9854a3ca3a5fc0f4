// The dispatch of one press. Baselines named in each benchmark's label:
// - a press in an unchanged window against ExpandKeyTokens + SendKeySequence
//   of the same sequence alone (what the dispatch adds: caption read and
//   compare, code map), with and without a profile named after a program
//   file (then the program's compare too);
// - a profile follow over 10,000 profiles against one over 1,000 (linear
//   growth gives a ratio near 10).
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"
#include "engine/Activity.h"
#include "engine/ButtonDispatch.h"
#include "remote/ReceiverPoll.h"
#include "support/FakeDesktop.h"
#include "support/FakeProfileView.h"
#include "support/NullKeyboard.h"

using namespace telvo::keys;
using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;

namespace {

constexpr std::uint8_t VolumeUpReady = 0x8E;
constexpr ButtonIndex VolumeUp = 27;
const char* const Sequence = "_CTRLDN_s_CTRLUP_Hello_ENTER__VOLUP__WINDN_d_WINUP_";

void BM_TypeSequenceAlone(benchmark::State& state) {
    NullKeyboard keyboard;
    const std::string keys = Sequence;
    for (auto _ : state) SendKeySequence(keyboard, ExpandKeyTokens(keys));
    benchmark::DoNotOptimize(keyboard.events);
}

// The dispatch with everything around it answering at once, telling its
// activity log as the engine's does.
struct DispatchRig {
    ActivityLog activity;
    NullProfileView view;
    ProfileList profiles{view};
    ApplicationTable applications;
    FakeDesktop desktop;
    NullKeyboard keyboard;
    ButtonDispatch dispatch{profiles, applications, desktop, keyboard};
    DispatchRig() { dispatch.Activity = &activity; }
};

void BM_PressInUnchangedWindow(benchmark::State& state) {
    DispatchRig rig;
    auto& [activity, view, profiles, applications, desktop, keyboard, dispatch] = rig;
    profiles.AddProfile("Player");
    profiles.SetProfileKey(VolumeUp, Sequence);
    desktop.Caption = "Music Player - track 3 - a caption of ordinary length for a window";
    dispatch.DispatchCode(VolumeUpReady, ReceiverInterface::ReadyFlag);  // the follow happens here, once

    const std::size_t allocationsBefore = AllocationCount();
    for (auto _ : state) dispatch.DispatchCode(VolumeUpReady, ReceiverInterface::ReadyFlag);
    state.counters["allocations/press"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(keyboard.events);
}

// The same with a profile named after a program file in the list: the
// program in front is asked at every press (the desktop keeps it per
// window), and compared with the last follow's.
void BM_PressInUnchangedWindowWithProgramProfile(benchmark::State& state) {
    DispatchRig rig;
    auto& [activity, view, profiles, applications, desktop, keyboard, dispatch] = rig;
    profiles.AddProfile("Player");
    profiles.SetProfileKey(VolumeUp, Sequence);
    profiles.AddProfile("other.exe");
    desktop.Caption = "Music Player - track 3 - a caption of ordinary length for a window";
    desktop.Program = "player.exe";
    dispatch.DispatchCode(VolumeUpReady, ReceiverInterface::ReadyFlag);

    const std::size_t allocationsBefore = AllocationCount();
    for (auto _ : state) dispatch.DispatchCode(VolumeUpReady, ReceiverInterface::ReadyFlag);
    state.counters["allocations/press"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(keyboard.events);
}

// Every press comes from another window whose caption matches no profile, so
// every press walks the whole list.
void BM_ProfileFollow(benchmark::State& state) {
    DispatchRig rig;
    auto& [activity, view, profiles, applications, desktop, keyboard, dispatch] = rig;
    for (int i = 0; i < state.range(0); ++i) profiles.AddProfile("Program number " + std::to_string(i));
    const std::string captions[] = {"Untitled - Notepad", "Calculator"};
    int which = 0;
    for (auto _ : state) {
        desktop.Caption = captions[which ^= 1];
        dispatch.DispatchCode(VolumeUpReady, ReceiverInterface::ReadyFlag);
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_TypeSequenceAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressInUnchangedWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressInUnchangedWindowWithProgramProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileFollow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
