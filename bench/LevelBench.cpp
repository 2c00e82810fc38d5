// The gameplay frame of each shipped level left idle: the Gameplay scene is started on the level
// headless, the way the program runs it, left to settle, and then each of 600 frames without
// input is timed; "median_frame_us" is the median of those frames. The counter "awake" is the mean
// number of bodies the physics simulated per frame, "bodies" the level's count; "hash" sums the
// bodies' positions after the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Find.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"

namespace {

constexpr int kLevels = 5;
constexpr int kSettleFrames = 600;
constexpr int kIdleFrames = 600;

int Awake(const std::vector<engine::Rigidbody*>& bodies) {
    int awake = 0;
    for (const engine::Rigidbody* b : bodies)
        awake += b->IsSleeping() ? 0 : 1;
    return awake;
}

void BM_LevelIdleFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool ownSandContacts = state.range(1) != 0;
    testkit::Harness harness(testkit::Harness::Options{testkit::Harness::DefaultContentRoot()});
    game::RecoverySession::ResetStatics();
    game::RecoverySession::SetFailed(false);
    game::RecoverySession::SetLevelNumber(0);
    game::RecoverySession::SetLevelCount(0);
    engine::Prefs::SetInt("Recovery.Level", level);
    if (!harness.StartGame("Gameplay")) {
        state.SkipWithError("the Gameplay scene did not start");
        return;
    }
    engine::PhysicsWorld::Current()->UseOwnSandContacts(ownSandContacts);
    harness.Step(kSettleFrames);
    const std::vector<engine::Rigidbody*> bodies = engine::FindObjectsOfType<engine::Rigidbody>();
    long awake = 0;
    std::vector<double> frames;
    frames.reserve(kIdleFrames);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        harness.Step(1);
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        frames.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        awake += Awake(bodies);
        state.ResumeTiming();
    }
    double hash = 0.0;
    for (const engine::Rigidbody* b : bodies) {
        const engine::Vector3 p = b->position();
        hash += static_cast<double>(p.x) + 2.0 * p.y + 3.0 * p.z;
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_frame_us"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
    state.counters["awake"] =
        static_cast<double>(awake) / static_cast<double>(std::max<std::size_t>(frames.size(), 1));
    state.counters["bodies"] = static_cast<double>(bodies.size());
    state.counters["hash"] = std::fmod(std::fabs(hash), 1.0e6);
}

BENCHMARK(BM_LevelIdleFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLevels - 1, 1), {1, 0}})
    ->Iterations(kIdleFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
