// The mixer's cost in the audio callback: 32 voices (shipped music and effects, stereo and
// mono, some at other pitches, looping) mixed into 10 ms buffers at 48 kHz, as a share of the
// 10 ms that one buffer lasts, against one voice; the heap allocations of mixing are counted
// (testkit::AllocationCount). After the Google Benchmark table the program prints one line per
// figure, "name: value unit", from the medians of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "testing/AllocationCounter.h"
#include "testing/Harness.h"

namespace {

constexpr int kBufferFrames = 480;  // 10 ms at 48 kHz
constexpr double kBufferSeconds = 0.010;

const std::vector<std::unique_ptr<engine::AudioClip>>& Clips() {
    static const std::vector<std::unique_ptr<engine::AudioClip>> clips = [] {
        std::vector<std::unique_ptr<engine::AudioClip>> out;
        const std::string dir = testkit::Harness::DefaultContentRoot() + "/sounds/";
        for (const char* name : {"music_gameplay.ogg", "music_menu.ogg", "dig_1.ogg", "eaten_1.ogg",
                                 "click_1.ogg", "level_complete.ogg"}) {
            std::string error;
            out.push_back(engine::AudioClip::Load(dir + name, error));
            if (out.back() == nullptr) std::fprintf(stderr, "%s\n", error.c_str());
        }
        return out;
    }();
    return clips;
}

std::uint64_t g_allocations = 0;
std::uint64_t g_buffers = 0;

void BM_Mix(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const auto& clips = Clips();
    engine::AudioMixer mixer;
    std::vector<int> slots;
    for (int v = 0; v < voices; ++v) {
        const int slot = mixer.AcquireSource();
        const engine::AudioClip* clip = clips[static_cast<std::size_t>(v) % clips.size()].get();
        // Every second voice plays at another pitch: the interpolating path.
        const float pitch = v % 2 == 0 ? 1.0f : 0.8f + 0.03f * static_cast<float>(v);
        mixer.SetParams(slot, 0.3f, pitch, false);
        mixer.Play(slot, mixer.NextGeneration(), clip->sampleData().get(), true);
        slots.push_back(slot);
    }
    std::vector<float> out(static_cast<std::size_t>(kBufferFrames) * engine::AudioMixer::kChannels);
    double hash = 0;
    int buffer = 0;
    const std::uint64_t before = testkit::AllocationCount();
    for (auto _ : state) {
        // A volume change per buffer, as a fading source sends.
        const int slot = slots[static_cast<std::size_t>(buffer++) % slots.size()];
        mixer.SetParams(slot, 0.25f + 0.001f * static_cast<float>(buffer % 50), 1.0f, false);
        mixer.Mix(out.data(), kBufferFrames);
        hash += out[static_cast<std::size_t>(buffer % kBufferFrames) * 2];
        benchmark::DoNotOptimize(out.data());
    }
    g_allocations += testkit::AllocationCount() - before;
    g_buffers += static_cast<std::uint64_t>(state.iterations());
    state.counters["voices"] = mixer.activeVoices();
    // CPU seconds per buffer over the buffer's 10 ms, in percent of one core.
    state.counters["core_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBufferSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hash"] = hash / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

// Keeps the median of every repeated benchmark's counters, for the figures at the end.
class Figures : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            std::map<std::string, double>& m = medians[r.run_name.str()];
            m["cpu_us"] = r.GetAdjustedCPUTime();
            for (const auto& [name, counter] : r.counters)
                m[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Figures figures;
    benchmark::RunSpecifiedBenchmarks(&figures);
    const auto one = figures.medians.find("BM_Mix/1");
    const auto many = figures.medians.find("BM_Mix/32");
    if (one != figures.medians.end() && many != figures.medians.end()) {
        std::printf("mix_32_voices_core_share: %.3f %%\n", many->second["core_pct"]);
        std::printf("mix_1_voice_core_share: %.3f %%\n", one->second["core_pct"]);
        std::printf("mix_32_to_1_voice_ratio: %.1f x\n",
                    many->second["cpu_us"] / std::max(1e-9, one->second["cpu_us"]));
    }
    std::printf(
        "mix_allocations_per_buffer: %.3f\n",
        g_buffers > 0 ? static_cast<double>(g_allocations) / static_cast<double>(g_buffers) : 0.0);
    benchmark::Shutdown();
    return 0;
}
