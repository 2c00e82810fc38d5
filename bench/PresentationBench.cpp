// What makes characters look alive, per frame: 20 characters with the shipped ball face (six
// expressions with their tweens, pupils that follow, blinking lids, the expression scan) and an
// animator playing a looping clip, against the same frame without them. Reports the median
// frame cost of the characters, the ratio to the empty frame, and the heap allocations per warm
// frame (which must be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/eating/Eatable.h"
#include "game/presentation/ExpressionController.h"
#include "testing/AllocationCounter.h"
#include "testing/Harness.h"

namespace {

constexpr int kCharacters = 20;
constexpr int kFrames = 400;

double MedianMicros(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// One frame's wall time in microseconds.
double TimeFrame(testkit::Harness& harness) {
    const auto t0 = std::chrono::steady_clock::now();
    harness.Step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

void BM_AnimatedCharacters(benchmark::State& state) {
    testkit::Harness harness;
    harness.EmptyScene("Characters");
    std::vector<engine::ContentError> errors;
    engine::ContentLoader loader(engine::Content::root(), engine::Content::cache(), errors);
    const auto* face =
        dynamic_cast<const engine::GameObject*>(loader.LoadAsset("templates/balls/PlayerFace"));
    if (face == nullptr) {
        state.SkipWithError("no face template");
        return;
    }
    // A clip that bobs each character's face up and down.
    engine::AnimationClip bob;
    bob.length = 0.8f;
    bob.loop = true;
    bob.tracks.push_back({"Face",
                          engine::AnimationProperty::LocalScale,
                          nullptr,
                          {{0.0f, engine::Vector4(1.3f, 1.3f, 1, 0)},
                           {0.4f, engine::Vector4(1.36f, 1.24f, 1, 0)},
                           {0.8f, engine::Vector4(1.3f, 1.3f, 1, 0)}}});
    engine::AnimatorController controller;
    controller.parameters = {{"IsEating", engine::AnimatorParameterType::Bool, 0.0f}};
    engine::AnimatorLayer layer;
    layer.states = {{"Bob", &bob, 1.0f}};
    controller.layers.push_back(layer);

    // Enemies to look at and to be near.
    for (int i = 0; i < 6; ++i) {
        engine::GameObject& enemy = harness.Create("Enemy");
        enemy.transform().SetPosition(engine::Vector3(-5.0f + 2.0f * i, 6.0f, 0.0f));
        enemy.AddComponent<game::Eatable>();
    }
    harness.Step(2);
    std::vector<double> empty;
    for (int i = 0; i < kFrames; ++i)
        empty.push_back(TimeFrame(harness));

    std::vector<game::ExpressionController*> faces;
    for (int i = 0; i < kCharacters; ++i) {
        engine::GameObject& ball = harness.Create("Ball");
        const int column = i % 5;
        const int row = i / 5;
        ball.transform().SetPosition(engine::Vector3(-5.0f + static_cast<float>(column) * 2.5f,
                                                     static_cast<float>(row) * 2.0f, 0));
        engine::GameObject* copy = engine::Instantiate(*face, &ball.transform());
        auto* anim = ball.AddComponent<engine::Animator>();
        anim->controller = &controller;
        anim->Rebind();
        faces.push_back(copy->GetComponent<game::ExpressionController>());
    }
    // Every face in turn shows each expression once, so that each has been drawn on first.
    for (int s = 0; s < 6; ++s) {
        for (game::ExpressionController* c : faces)
            c->Apply(static_cast<game::ExpressionState>(s));
        harness.Step(2);
    }
    for (game::ExpressionController* c : faces)
        c->SetEnemyNear(false);
    harness.Step(30);

    std::vector<double> busy;
    busy.reserve(kFrames);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        busy.clear();
        const std::uint64_t before = testkit::AllocationCount();
        for (int i = 0; i < kFrames; ++i)
            busy.push_back(TimeFrame(harness));
        allocations = testkit::AllocationCount() - before;
    }
    double hash = 0.0;
    for (game::ExpressionController* c : faces) {
        hash += static_cast<double>(c->CurrentState()) + c->transform().localScale().y;
    }
    const double emptyMedian = MedianMicros(empty);
    const double busyMedian = MedianMicros(busy);
    state.counters["characters_us"] = busyMedian - emptyMedian;
    state.counters["ratio_to_empty"] = busyMedian / std::max(emptyMedian, 1e-9);
    // The allocation vector of the timings is reserved before counting starts; nothing else
    // may allocate.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kFrames;
    state.counters["hash"] = hash;
}
BENCHMARK(BM_AnimatedCharacters)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
