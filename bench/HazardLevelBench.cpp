// The gameplay frame of a level while the player digs without pause, headless: the shipped
// first level against the heaviest hazard levels, in one run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Vector2.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"

namespace {

// One frame of level `state.range(0)` (a zero-based index in the level controller's list) with
// the mouse held down and sweeping across the sand, so that every frame digs.
void BM_LevelFrameWhileDigging(benchmark::State& state) {
    testkit::Harness harness;
    engine::Prefs::SetInt("Recovery.Level", static_cast<int>(state.range(0)));
    if (!harness.StartGame("Gameplay")) {
        state.SkipWithError("Gameplay did not load");
        return;
    }
    harness.Step(30);
    engine::Input::InjectMousePosition(engine::Vector2(120.0f, 700.0f));
    engine::Input::InjectMouseButton(0, true);
    int frame = 0;
    for (auto _ : state) {
        // A slow sweep in the lower middle of the screen, away from the interface's edges.
        const float t = static_cast<float>(frame++) * 0.05f;
        engine::Input::InjectMousePosition(
            engine::Vector2(270.0f + 150.0f * std::sin(t), 480.0f + 250.0f * std::sin(0.37f * t)));
        harness.Step(1);
    }
    engine::Input::InjectMouseButton(0, false);
    state.counters["eaten"] = game::RecoverySession::Eaten();
    state.counters["failed"] = game::RecoverySession::Failed() ? 1 : 0;
}
// Level 1 for reference; levels 21 and 22 (fan, arc, bee; bomb, arc, bee) are the heaviest.
BENCHMARK(BM_LevelFrameWhileDigging)
    ->Arg(0)
    ->Arg(20)
    ->Arg(21)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
