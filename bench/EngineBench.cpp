// The engine's own costs: a frame over many components, and loading a scene.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "testing/Harness.h"
#include "testing/SceneJson.h"

namespace {

// A behaviour whose Update does a little real work, so the pass cannot be optimised away.
struct Spinner : engine::Behaviour {
    std::uint64_t state = 1;
    void Update() override { state = state * 6364136223846793005ull + 1442695040888963407ull; }
};

// Per-frame cost of the engine for N components with an Update hook; the figure is the time
// per component per frame and the hash is the combined Spinner state.
void BM_FrameWithUpdateComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene("Bench");
    std::vector<Spinner*> spinners;
    for (int i = 0; i < count; ++i) {
        spinners.push_back(harness.Create("s").AddComponent<Spinner>());
    }
    harness.Step(2);
    for (auto _ : state)
        harness.Step();
    std::uint64_t hash = 0;
    for (const Spinner* s : spinners)
        hash += s->state;
    state.SetItemsProcessed(state.iterations() * count);
    // Seconds per component per frame, printed with an SI prefix (ns).
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hash"] = static_cast<double>(hash % 1000000);
}
BENCHMARK(BM_FrameWithUpdateComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Loading a scene of N objects with two components each, from JSON on disk, including the
// destruction of the previous copy and the activation of the new one. The hash is the number of
// root objects loaded.
void BM_LoadScene(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("burrow-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "Bench.json") << testkit::MakeSceneJson(count);
    {
        testkit::Harness harness{testkit::Harness::Options{root.string(), false}};
        std::size_t roots = 0;
        for (auto _ : state) {
            if (!harness.LoadScene("Bench")) {
                state.SkipWithError("the scene did not load");
                break;
            }
            roots = engine::SceneManager::GetActiveScene().rootCount();
        }
        state.counters["hash"] = static_cast<double>(roots);
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadScene)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
