// The sand collider's cost of following a dig: the refit after one stroke segment against a
// full rebuild of the same collider, and against the BVH triangle mesh a non-grid mesh gets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/sand/DigProfile.h"
#include "testing/Harness.h"
#include "testing/SandGrid.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The next stroke segment (radius 1.4 m, 0.5 m long) of strokes that sweep the plane in rows.
class Strokes {
public:
    void Next(engine::Vector2& a, engine::Vector2& b) {
        a = {x_, y_};
        x_ += 0.5f;
        b = {x_, y_};
        if (x_ > 8.0f) {
            x_ = -8.0f;
            y_ -= 2.5f;
        }
    }
    bool Wrapped() const { return y_ < -8.0f; }
    void Restart() { x_ = -8.0f, y_ = 7.5f; }

private:
    float x_ = -8.0f;
    float y_ = 7.5f;
};

// A ray grid across the plane: the sum of the depths it finds, so that a refit that left the
// collider wrong would show.
double SurfaceHash() {
    double sum = 0;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            engine::RaycastHit hit;
            const engine::Vector3 from(-9.0f + 1.2f * i, -9.0f + 1.2f * j, -10.0f);
            if (engine::Physics::Raycast(from, {0, 0, 1}, hit, 30.0f)) sum += hit.distance;
        }
    }
    return sum;
}

// Per grid size (vertices per side over 20 m): the manual time is the refit after a dig of one
// segment (SetSharedMesh with the whole mesh compared); counters give the medians of that
// refit, of the refit with the dug region passed along, and of a full rebuild of the same
// collider (mesh taken away and assigned again), and their ratio.
void BM_SandColliderRefitVsRebuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene("Bench");
    engine::Physics::Install();
    testkit::SandGrid sand(n, 20.0f);
    engine::Physics::SyncTransforms();
    Strokes strokes;
    std::vector<double> refit, hinted, rebuild;
    for (auto _ : state) {
        if (strokes.Wrapped()) {
            sand.Fill();
            sand.Upload();
            engine::Physics::SyncTransforms();
            strokes.Restart();
        }
        engine::Vector2 a, b;
        strokes.Next(a, b);
        sand.Dig(a, b, 1.4f);
        sand.Stage();
        auto t0 = Clock::now();
        sand.Assign();
        engine::Physics::SyncTransforms();
        auto t1 = Clock::now();
        refit.push_back(Seconds(t0, t1));
        state.SetIterationTime(Seconds(t0, t1));

        strokes.Next(a, b);
        const engine::Bounds region = sand.Dig(a, b, 1.4f);
        sand.Stage();
        t0 = Clock::now();
        sand.Assign(&region);
        engine::Physics::SyncTransforms();
        t1 = Clock::now();
        hinted.push_back(Seconds(t0, t1));

        t0 = Clock::now();
        sand.collider().SetSharedMesh(nullptr);
        sand.Assign();
        engine::Physics::SyncTransforms();
        t1 = Clock::now();
        rebuild.push_back(Seconds(t0, t1));
    }
    const double update = Median(refit);
    state.counters["refit_us"] = update * 1e6;
    state.counters["hinted_refit_us"] = Median(hinted) * 1e6;
    state.counters["rebuild_us"] = Median(rebuild) * 1e6;
    state.counters["rebuild_over_refit"] = update > 0 ? Median(rebuild) / update : 0.0;
    // The figures' check, the same in every run: twenty fixed segments dug through refits must
    // leave the collider a rebuild from the same mesh would give.
    sand.Fill();
    sand.Upload();
    strokes.Restart();
    for (int i = 0; i < 20; ++i) {
        engine::Vector2 a, b;
        strokes.Next(a, b);
        sand.Dig(a, b, 1.4f);
        sand.Upload();
    }
    engine::Physics::SyncTransforms();
    const double refitted = SurfaceHash();
    sand.collider().SetSharedMesh(nullptr);
    sand.Assign();
    engine::Physics::SyncTransforms();
    state.counters["hash"] = refitted;
    state.counters["refit_matches_rebuild"] = refitted == SurfaceHash() ? 1.0 : 0.0;
}
BENCHMARK(BM_SandColliderRefitVsRebuild)
    ->Arg(129)
    ->Arg(257)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same dig followed by a mesh that is not a grid (one spare vertex): the collider is a
// BVH triangle mesh and every assignment rebuilds it, as a plain mesh collider would.
void BM_SandTriangleMeshRebuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene("Bench");
    engine::Physics::Install();
    testkit::SandGrid sand(n, 20.0f);
    Strokes strokes;
    std::vector<engine::Vector3> vertices = sand.mesh().vertices();
    vertices.push_back({0, 0, 0});
    sand.mesh().SetVertices(vertices);
    sand.collider().SetSharedMesh(&sand.mesh());
    engine::Physics::SyncTransforms();
    for (auto _ : state) {
        std::vector<engine::Vector3> dug = sand.mesh().vertices();
        if (strokes.Wrapped()) {
            for (engine::Vector3& v : dug)
                v.y = 0.0f;
            strokes.Restart();
        }
        engine::Vector2 a, b;
        strokes.Next(a, b);
        // Lowering the copy in place keeps the spare vertex.
        const engine::Vector2 d = b - a;
        for (engine::Vector3& v : dug) {
            const engine::Vector2 p(v.x - a.x, v.z - a.y);
            const float t =
                std::clamp(engine::Vector2::Dot(d, p) / engine::Vector2::Dot(d, d), 0.0f, 1.0f);
            const engine::Vector2 off = p - d * t;
            const float d2 = engine::Vector2::Dot(off, off);
            if (d2 < 1.4f * 1.4f) v.y = std::min(v.y, game::DugHeight(d2, 1.4f, -4.0f));
        }
        sand.mesh().SetVertices(dug);
        const auto t0 = Clock::now();
        sand.collider().SetSharedMesh(&sand.mesh());
        engine::Physics::SyncTransforms();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    // The check, the same in every run: the undug surface.
    std::vector<engine::Vector3> flat = sand.mesh().vertices();
    for (engine::Vector3& v : flat)
        v.y = 0.0f;
    sand.mesh().SetVertices(flat);
    sand.collider().SetSharedMesh(&sand.mesh());
    engine::Physics::SyncTransforms();
    state.counters["hash"] = SurfaceHash();
}
BENCHMARK(BM_SandTriangleMeshRebuild)
    ->Arg(129)
    ->Arg(257)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One fixed step of a level-sized world: a 129 x 129 sand plane with five trenches, ten balls
// rolling in them and twenty static boxes.
void BM_PhysicsStepLevel(benchmark::State& state) {
    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene("Bench");
    engine::Physics::Install();
    testkit::SandGrid sand(129, 20.0f);
    for (int t = 0; t < 5; ++t) {
        const float y = 7.0f - 3.5f * static_cast<float>(t);
        sand.Dig({-9, y}, {9, y - 1.0f}, 1.4f);
    }
    sand.Upload();
    std::vector<engine::Rigidbody*> balls;
    for (int i = 0; i < 10; ++i) {
        engine::GameObject& go = *engine::GameObject::Create("Ball");
        const int trench = i % 5;
        const int column = i / 5;
        const float y = 7.0f - 3.5f * static_cast<float>(trench);
        go.transform().SetPosition({-6.0f + 6.0f * static_cast<float>(column), y - 0.4f, 2.0f});
        go.AddComponent<engine::SphereCollider>()->radius = 0.5f;
        auto* rb = go.AddComponent<engine::Rigidbody>();
        rb->constraints = engine::RigidbodyConstraints::FreezePositionZ |
                          engine::RigidbodyConstraints::FreezeRotationX |
                          engine::RigidbodyConstraints::FreezeRotationY;
        balls.push_back(rb);
    }
    for (int i = 0; i < 20; ++i) {
        engine::GameObject& go = *engine::GameObject::Create("Box");
        go.transform().SetPosition({-9.0f + static_cast<float>(i), 9.5f, 2.0f});
        go.AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    auto* world = engine::Engine::GetModule<engine::PhysicsWorld>();
    // The check, the same in every run: where the balls are after 200 steps.
    for (int i = 0; i < 200; ++i)
        world->FixedStep(0.02f);
    double hash = 0;
    for (const engine::Rigidbody* rb : balls)
        hash += rb->position().x + rb->position().y;
    int step = 0;
    for (auto _ : state) {
        // A push now and then keeps the balls rolling instead of asleep.
        if (step++ % 100 == 0) {
            for (engine::Rigidbody* rb : balls)
                rb->SetVelocity({rb->position().x < 0 ? 4.0f : -4.0f, 0, 0});
        }
        world->FixedStep(0.02f);
    }
    state.counters["hash"] = hash;
}
BENCHMARK(BM_PhysicsStepLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
