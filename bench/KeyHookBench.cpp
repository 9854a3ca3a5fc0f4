// The keyboard hook's decision, per key event (a press and its release are
// two). Baseline in the same run: an unbound key, what every key the user
// types costs, against a bound key that is taken (the foreground port
// answering at once, the snapshot of 20 profiles taken under its lock, the
// follow evaluated for a caption that matches the last profile).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/KeyDecision.h"

using namespace telvo::engine;
using namespace telvo::remote;

namespace {

class InstantFront : public KeyForegroundPort {
public:
    bool ModifierDown() override { return false; }
    Front WhatIsInFront() override { return Front::Other; }
    std::string_view Caption() override { return "Program number 19 - a caption of ordinary length for a window"; }
    std::string_view ProgramName() override { return "program19.exe"; }
};

class NullSink : public KeyPressSink {
public:
    int Presses = 0;
    void Pressed(ButtonIndex) override { ++Presses; }
    void Learned(PhysicalKey) override {}
};

struct NoLayout : telvo::keys::KeyboardLayoutPort {
    std::uint16_t KeyForCharacter(std::uint8_t) override { return 0xFFFF; }
    std::uint8_t PlainCharacterOfKey(std::uint8_t) override { return 0; }
};

void BM_KeyHookDecision(benchmark::State& state) {
    PressSnapshotSlot snapshots;
    auto snapshot = std::make_shared<PressSnapshot>();
    for (int i = 0; i < 20; ++i) {
        PressSnapshot::Profile& profile = snapshot->Profiles.emplace_back();
        profile.Name = "Program number " + std::to_string(i);
        profile.Sequences.set(21);
    }
    snapshot->CurrentProfile = 0;
    snapshot->LastCaption = "Program number 0";
    snapshots.Publish(snapshot);
    KeyDecision decision(snapshots);
    KeyBindings bindings;
    bindings.Set(21, ParseKeyName("_PLAY_"));
    bindings.Set(3, ParseKeyName("_F13_"));
    NoLayout layout;
    decision.SetTable(KeyTable::Build(bindings, layout));
    InstantFront front;
    NullSink sink;
    const bool bound = state.range(0) != 0;
    const PhysicalKey key = bound ? PhysicalKey{0xB3, true} : PhysicalKey{'F', false};
    const HookKeyEvent press{key, 0x22, false, false, 0}, release{key, 0x22, true, false, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(decision.OnKey(press, front, sink));
        benchmark::DoNotOptimize(decision.OnKey(release, front, sink));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel(bound ? "bound, taken" : "unbound (baseline)");
    if (bound && sink.Presses == 0) state.SkipWithError("the bound key was not taken");
}

}  // namespace

BENCHMARK(BM_KeyHookDecision)->Arg(0)->Arg(1);
