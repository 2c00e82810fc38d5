// The gameplay frame of every level the Gameplay scene's level controller lists, headless, the
// way the program runs it; the list is read when the program starts, so new levels are measured
// without a change here.
//
// BM_LevelIdleFrame/LEVEL/OWN: the level is left to settle, then each of 600 frames without input
// is timed; "median_frame_us" is the median of those frames. OWN is 1 for the engine's own sand
// contacts and 0 for Bullet's general path. The counter "awake" is the mean number of bodies the
// physics simulated per frame, "bodies" the level's count; "hash" sums the bodies' positions
// after the run; "simulated" the mean number of steps per frame the physics world simulated
// (steps with every body asleep are not).
//
// BM_LevelFrameWhileDigging/LEVEL: 300 frames with the mouse held down and sweeping across the
// sand, so that every frame digs; "median_frame_us" is the median of the frames that began with
// the level in play (won or lost, it takes no more strokes), "in_play" their count, "eaten" and
// "failed" the session's counters after the run.
//
// --awake-names prints, after each idle run, the names of the bodies still awake (kinematic ones
// marked), to see what keeps a level's simulation busy.
//
// --content=DIR measures the levels of another content folder instead of the shipped one (an
// older tree's, say, to compare two builds on the same levels).
//
// The measured frames run inside IdleFrame and DiggingFrame alone, so an instruction count can
// be taken for them only: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*::IdleFrame(*' level_bench --benchmark_filter=BM_LevelIdleFrame/3/1
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Vector2.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"

namespace {

constexpr int kSettleFrames = 600;
constexpr int kIdleFrames = 600;
constexpr int kDigFrames = 300;

// --awake-names: each idle run also prints the names of the bodies still awake after it.
bool& ListAwake() {
    static bool list = false;
    return list;
}

std::string& ContentRoot() {
    static std::string root = testkit::Harness::DefaultContentRoot();
    return root;
}

int Awake(const std::vector<engine::Rigidbody*>& bodies) {
    int awake = 0;
    for (const engine::Rigidbody* b : bodies)
        awake += b->IsSleeping() ? 0 : 1;
    return awake;
}

double Median(std::vector<double> frames) {
    if (frames.empty()) return 0.0;
    std::sort(frames.begin(), frames.end());
    return frames[frames.size() / 2];
}

// Starts the Gameplay scene on the level at a zero-based index of the controller's list.
bool StartLevel(testkit::Harness& harness, int level) {
    game::RecoverySession::ResetStatics();
    game::RecoverySession::SetFailed(false);
    game::RecoverySession::SetLevelNumber(0);
    game::RecoverySession::SetLevelCount(0);
    engine::Prefs::SetInt("Recovery.Level", level);
    return harness.StartGame("Gameplay");
}

// One measured frame; out of line so that a profiler can collect inside it alone.
[[gnu::noinline]] double IdleFrame(testkit::Harness& harness) {
    const auto t0 = std::chrono::steady_clock::now();
    harness.Step(1);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

[[gnu::noinline]] double DiggingFrame(testkit::Harness& harness, int frame) {
    const auto t0 = std::chrono::steady_clock::now();
    // A slow sweep in the lower middle of the screen, away from the interface's edges.
    const float t = static_cast<float>(frame) * 0.05f;
    engine::Input::InjectMousePosition(
        engine::Vector2(270.0f + 150.0f * std::sin(t), 480.0f + 250.0f * std::sin(0.37f * t)));
    harness.Step(1);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

void BM_LevelIdleFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool ownSandContacts = state.range(1) != 0;
    testkit::Harness harness(testkit::Harness::Options{ContentRoot()});
    if (!StartLevel(harness, level)) {
        state.SkipWithError("the Gameplay scene did not start");
        return;
    }
    engine::PhysicsWorld::Current()->UseOwnSandContacts(ownSandContacts);
    harness.Step(kSettleFrames);
    const std::vector<engine::Rigidbody*> bodies = engine::FindObjectsOfType<engine::Rigidbody>();
    long awake = 0;
    const std::uint64_t simulatedBefore = engine::PhysicsWorld::Current()->simulatedSteps();
    std::vector<double> frames;
    frames.reserve(kIdleFrames);
    for (auto _ : state) {
        const double us = IdleFrame(harness);
        state.PauseTiming();
        frames.push_back(us);
        awake += Awake(bodies);
        state.ResumeTiming();
    }
    double hash = 0.0;
    for (const engine::Rigidbody* b : bodies) {
        const engine::Vector3 p = b->position();
        hash += static_cast<double>(p.x) + 2.0 * p.y + 3.0 * p.z;
    }
    if (ListAwake()) {
        std::string names;
        for (const engine::Rigidbody* b : bodies) {
            if (b->IsSleeping()) continue;
            names += ' ';
            names += b->gameObject().name();
            if (b->isKinematic) names += "(kinematic)";
        }
        std::fprintf(stderr, "level %d awake:%s\n", level, names.empty() ? " none" : names.c_str());
    }
    state.counters["median_frame_us"] = Median(frames);
    state.counters["awake"] =
        static_cast<double>(awake) / static_cast<double>(std::max<std::size_t>(frames.size(), 1));
    state.counters["bodies"] = static_cast<double>(bodies.size());
    state.counters["simulated"] =
        static_cast<double>(engine::PhysicsWorld::Current()->simulatedSteps() - simulatedBefore) /
        static_cast<double>(std::max<std::size_t>(frames.size(), 1));
    state.counters["hash"] = std::fmod(std::fabs(hash), 1.0e6);
}

void BM_LevelFrameWhileDigging(benchmark::State& state) {
    testkit::Harness harness(testkit::Harness::Options{ContentRoot()});
    if (!StartLevel(harness, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the Gameplay scene did not start");
        return;
    }
    harness.Step(30);
    engine::Input::InjectMousePosition(engine::Vector2(120.0f, 700.0f));
    engine::Input::InjectMouseButton(0, true);
    std::vector<double> frames;
    frames.reserve(kDigFrames);
    int frame = 0;
    for (auto _ : state) {
        const bool inPlay = !game::RecoverySession::Failed() && !game::RecoverySession::Complete();
        const double us = DiggingFrame(harness, frame++);
        state.PauseTiming();
        if (inPlay) frames.push_back(us);
        state.ResumeTiming();
    }
    engine::Input::InjectMouseButton(0, false);
    state.counters["median_frame_us"] = Median(frames);
    state.counters["in_play"] = static_cast<double>(frames.size());
    state.counters["eaten"] = game::RecoverySession::Eaten();
    state.counters["failed"] = game::RecoverySession::Failed() ? 1 : 0;
}

// The levels the shipped Gameplay scene lists, or 0 when it does not start.
int ListedLevels() {
    testkit::Harness harness(testkit::Harness::Options{ContentRoot()});
    if (!StartLevel(harness, 0)) return 0;
    const auto* controller = engine::FindObjectOfType<game::LevelController>();
    return controller != nullptr ? static_cast<int>(controller->levels.size()) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string flag = "--content=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0) {
            ContentRoot() = arg.substr(flag.size());
        } else if (arg == "--awake-names") {
            ListAwake() = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int levels = ListedLevels();
    if (levels == 0) {
        std::fprintf(stderr, "level_bench: the Gameplay scene lists no level\n");
        return 1;
    }
    for (int level = 0; level < levels; ++level) {
        for (int own : {1, 0}) {
            benchmark::RegisterBenchmark("BM_LevelIdleFrame", BM_LevelIdleFrame)
                ->Args({level, own})
                ->Iterations(kIdleFrames)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (int level = 0; level < levels; ++level) {
        benchmark::RegisterBenchmark("BM_LevelFrameWhileDigging", BM_LevelFrameWhileDigging)
            ->Arg(level)
            ->Iterations(kDigFrames)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
