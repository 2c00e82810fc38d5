// The sand's costs per dug frame: the dig with its bucket grid against a scan of every vertex,
// the late-frame flush with and without the collider's refit, and a physics frame at rest, with
// a dig beside the bodies and with one under them; the heap allocations of the dig and of the
// flush are counted (testkit::AllocationCount). The collider's refit against a full rebuild is
// engine_bench's BM_SandColliderRefitVsRebuild. After the Google Benchmark table the program
// prints one line per figure, "name: value unit".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "game/sand/DigProfile.h"
#include "game/sand/PlaneDeformer.h"
#include "testing/AllocationCounter.h"
#include "testing/Harness.h"
#include "testing/SandPlane.h"

namespace {

using engine::Vector3;

constexpr float kPlaneSize = 20.0f;
constexpr float kRadius = 1.4f;
constexpr float kSegment = 0.5f;
constexpr float kMinY = -4.0f;

// The stroke of the dug frames: 0.5 m segments in rows 3 m apart, back and forth over the
// plane, so that every segment digs fresh sand until the path is used up.
class Stroke {
public:
    static constexpr int kRows = 6;
    static constexpr int kPerRow = 34;
    static constexpr int kSegments = kRows * kPerRow;

    // The ends of segment i (0 .. kSegments - 1), in the flat plane's X/Z.
    static void Segment(int i, Vector3& from, Vector3& to) {
        const int row = i / kPerRow;
        const int step = i % kPerRow;
        const float z = -7.5f + 3.0f * static_cast<float>(row);
        const float x0 = -8.5f + kSegment * static_cast<float>(step);
        const float direction = row % 2 == 0 ? 1.0f : -1.0f;
        from = Vector3(direction * x0, 0.0f, z);
        to = Vector3(direction * (x0 + kSegment), 0.0f, z);
    }
};

// A flat sand plane of n x n vertices over 20 m x 20 m, with or without a mesh collider, gone
// with the rig.
class SandRig {
public:
    SandRig(int verticesPerSide, bool collider, float normalsInterval = 1.0e6f)
        : grid_(engine::Mesh::MakeGrid(kPlaneSize, kPlaneSize, verticesPerSide - 1,
                                       verticesPerSide - 1)) {
        testkit::SandPlaneSetup setup;
        setup.minY = kMinY;
        setup.normalsRefreshInterval = normalsInterval;
        setup.collider = collider;
        plane_ = &testkit::AddSandPlane(grid_.get(), setup);
        engine::Physics::SyncTransforms();
    }
    ~SandRig() { engine::DestroyImmediate(&plane_->gameObject()); }
    SandRig(const SandRig&) = delete;
    SandRig& operator=(const SandRig&) = delete;

    game::PlaneDeformer& plane() const { return *plane_; }
    engine::Mesh& drawn() const { return *testkit::DrawnMesh(*plane_); }

private:
    std::unique_ptr<engine::Mesh> grid_;
    game::PlaneDeformer* plane_ = nullptr;
};

// A harness on a fixed clock of one 0.02 s physics step per frame, with the physics world.
testkit::Harness::Options BenchOptions() {
    testkit::Harness::Options o;
    o.frameSeconds = 0.02;
    return o;
}

// A sum over the heights of a vertex array, to show that two digs agree.
double HeightHash(const std::vector<Vector3>& vertices) {
    double h = 0.0;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        h += static_cast<double>(vertices[i].y) * static_cast<double>(i % 97 + 1);
    return std::fmod(std::fabs(h), 1.0e6);
}

// The same dig as the plane's, over every vertex: the reference the bucket grid is measured
// against (identity transform, so world and local agree).
void NaiveDig(std::vector<Vector3>& vertices, Vector3 from, Vector3 to, float radius) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = dx * dx + dz * dz;
    const float r2 = radius * radius;
    for (Vector3& v : vertices) {
        if (v.y <= kMinY) continue;
        const float px = v.x - from.x;
        const float pz = v.z - from.z;
        const float t =
            length > 0.000001f ? std::clamp((dx * px + dz * pz) / length, 0.0f, 1.0f) : 0.0f;
        const float ox = px - t * dx;
        const float oz = pz - t * dz;
        const float d2 = ox * ox + oz * oz;
        if (d2 >= r2) continue;
        const float target = game::DugHeight(d2, radius, kMinY);
        if (target < v.y) v.y = target;
    }
}

// The first 60 segments of the stroke dug by the plane, hashed.
double BucketHash(int n) {
    SandRig rig(n, false);
    Vector3 a, b;
    for (int i = 0; i < 60; ++i) {
        Stroke::Segment(i, a, b);
        rig.plane().DeformAlongLine(a, b, kRadius, 8.0f);
    }
    rig.plane().FlushDigging();
    return HeightHash(rig.drawn().vertices());
}

// One dug frame's dig with the bucket grid; the hash is that of the first 60 segments.
void BM_DigBucket(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    testkit::Harness harness(BenchOptions());
    harness.EmptyScene("Bench");
    const double hash = BucketHash(n);
    auto rig = std::make_unique<SandRig>(n, false);
    std::uint64_t allocations = 0;
    int i = 0;
    Vector3 a, b;
    for (auto _ : state) {
        if (i == Stroke::kSegments) {
            state.PauseTiming();
            rig.reset();
            rig = std::make_unique<SandRig>(n, false);
            i = 0;
            state.ResumeTiming();
        }
        Stroke::Segment(i++, a, b);
        const std::uint64_t before = testkit::AllocationCount();
        rig->plane().DeformAlongLine(a, b, kRadius, 8.0f);
        allocations += testkit::AllocationCount() - before;
    }
    state.counters["hash"] = hash;
    state.counters["allocations"] = static_cast<double>(allocations);
}

// The same dig by a scan of every vertex.
void BM_DigScan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto grid = engine::Mesh::MakeGrid(kPlaneSize, kPlaneSize, n - 1, n - 1);
    std::vector<Vector3> vertices = grid->vertices();
    Vector3 a, b;
    for (int i = 0; i < 60; ++i) {
        Stroke::Segment(i, a, b);
        NaiveDig(vertices, a, b, kRadius);
    }
    const double hash = HeightHash(vertices);
    vertices = grid->vertices();
    int i = 0;
    for (auto _ : state) {
        if (i == Stroke::kSegments) {
            state.PauseTiming();
            vertices = grid->vertices();
            i = 0;
            state.ResumeTiming();
        }
        Stroke::Segment(i++, a, b);
        NaiveDig(vertices, a, b, kRadius);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["hash"] = hash;
}

// The height of the collider's surface where the first stroke segment dug (the floor once a
// refit has taken the dig), 99 when nothing is hit.
double FirstSegmentSurface() {
    Vector3 a, b;
    Stroke::Segment(0, a, b);
    engine::RaycastHit hit;
    const bool found =
        engine::Physics::Raycast(Vector3(a.x + 0.25f, 10.0f, a.z), Vector3::Down(), hit);
    return found ? static_cast<double>(hit.point.y) : 99.0;
}

// The late-frame flush of one dug frame (normals excluded): with range(1) 1 the vertex upload
// and the collider's refit of what changed; with 0 the upload alone.
void BM_Flush(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool collider = state.range(1) != 0;
    testkit::Harness harness(BenchOptions());
    engine::Physics::Install();
    harness.EmptyScene("Bench");
    auto rig = std::make_unique<SandRig>(n, collider);
    std::uint64_t allocations = 0;
    int i = 0;
    Vector3 a, b;
    for (auto _ : state) {
        state.PauseTiming();
        if (i == Stroke::kSegments) {
            rig.reset();
            rig = std::make_unique<SandRig>(n, collider);
            i = 0;
        }
        Stroke::Segment(i++, a, b);
        rig->plane().DeformAlongLine(a, b, kRadius, 8.0f);
        state.ResumeTiming();
        const std::uint64_t before = testkit::AllocationCount();
        rig->plane().FlushDigging();
        allocations += testkit::AllocationCount() - before;
    }
    state.counters["hash"] = FirstSegmentSurface();
    state.counters["allocations"] = static_cast<double>(allocations);
}

// The dig and the flush over many frames with normals at their shortest interval, counting
// heap allocations; the figure is the time of a dug frame's dig and flush together.
void BM_DigAndFlushAllocations(benchmark::State& state) {
    testkit::Harness harness(BenchOptions());
    engine::Physics::Install();
    harness.EmptyScene("Bench");
    auto rig = std::make_unique<SandRig>(129, true, 0.0f);
    // Flushed here only, so that every allocation of the flush is seen.
    rig->plane().SetEnabled(false);
    std::uint64_t digAllocations = 0, flushAllocations = 0;
    int i = 0;
    Vector3 a, b;
    for (auto _ : state) {
        if (i == Stroke::kSegments) {
            state.PauseTiming();
            rig.reset();
            rig = std::make_unique<SandRig>(129, true, 0.0f);
            rig->plane().SetEnabled(false);
            i = 0;
            state.ResumeTiming();
        }
        Stroke::Segment(i++, a, b);
        std::uint64_t before = testkit::AllocationCount();
        rig->plane().DeformAlongLine(a, b, kRadius, 8.0f);
        std::uint64_t after = testkit::AllocationCount();
        digAllocations += after - before;
        rig->plane().FlushDigging();
        flushAllocations += testkit::AllocationCount() - after;
        state.PauseTiming();
        // Real time moves on, so that normals are due again.
        harness.Step();
        state.ResumeTiming();
    }
    state.counters["dig_allocations"] = static_cast<double>(digAllocations);
    state.counters["flush_allocations"] = static_cast<double>(flushAllocations);
}

// A 129 x 129 plane with 10 balls and 20 boxes resting on its far half (z from 1 to 9 m).
class PhysicsScene {
public:
    PhysicsScene() : sand_(std::make_unique<SandRig>(129, true, 0.05f)) {
        for (int i = 0; i < 30; ++i) {
            engine::GameObject* go = engine::GameObject::Create(i < 10 ? "Ball" : "Box");
            // Five columns by six rows.
            const int column = i % 5;
            const int row = i / 5;
            const float x = -8.0f + 4.0f * static_cast<float>(column);
            const float z = 1.0f + 1.6f * static_cast<float>(row);
            go->transform().SetPosition(Vector3(x, 0.5f + 0.1f * static_cast<float>(i % 3), z));
            bodies_.push_back(go->AddComponent<engine::Rigidbody>());
            if (i < 10) {
                go->AddComponent<engine::SphereCollider>()->radius = 0.5f;
            } else {
                go->AddComponent<engine::BoxCollider>();
            }
            objects_.push_back(go);
        }
    }
    ~PhysicsScene() {
        for (engine::GameObject* go : objects_)
            engine::DestroyImmediate(go);
    }
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    game::PlaneDeformer& plane() const { return sand_->plane(); }
    void WakeAll() const {
        for (engine::Rigidbody* b : bodies_)
            b->WakeUp();
    }
    int Awake() const {
        int awake = 0;
        for (const engine::Rigidbody* b : bodies_)
            awake += b->IsSleeping() ? 0 : 1;
        return awake;
    }
    // Positions of the bodies, summed.
    double Hash() const {
        double h = 0.0;
        for (const engine::Rigidbody* b : bodies_) {
            const Vector3 p = b->position();
            h += static_cast<double>(p.x) + 2.0 * p.y + 3.0 * p.z;
        }
        return h;
    }

private:
    std::unique_ptr<SandRig> sand_;
    std::vector<engine::GameObject*> objects_;
    std::vector<engine::Rigidbody*> bodies_;
};

// One whole frame with one physics step. range(0) says where a stroke segment is dug each frame:
// 0 nowhere, 1 in three rows on the near half of the plane, beside the bodies, 2 in three rows
// on the far half, under them, so that they fall into the trenches. With range(1) 1 every body
// is kept awake, so that each frame simulates all thirty; with 0 they sleep once at rest. The
// counter "awake" is the mean number of bodies simulated per frame. range(2) 0 has the bodies meet
// the sand through Bullet's general convex-against-concave path instead of the world's own.
void BM_PhysicsFrame(benchmark::State& state) {
    const int where = static_cast<int>(state.range(0));
    const bool keepAwake = state.range(1) != 0;
    const bool ownSandContacts = state.range(2) != 0;
    constexpr int kSegments = 3 * Stroke::kPerRow;
    const float shiftZ = where == 2 ? 9.0f : 0.0f;
    testkit::Harness harness(BenchOptions());
    engine::Physics::Install();
    engine::PhysicsWorld::Current()->UseOwnSandContacts(ownSandContacts);
    harness.EmptyScene("Bench");
    // Until every body has come to rest (boxes take a few seconds), at most 20 s.
    const auto settle = [&harness](const PhysicsScene& scene) {
        for (int f = 0; f < 1000 && (f < 150 || scene.Awake() > 0); ++f)
            harness.Step();
    };
    auto scene = std::make_unique<PhysicsScene>();
    settle(*scene);
    int i = 0;
    long awake = 0, frames = 0;
    Vector3 a, b;
    for (auto _ : state) {
        if (where != 0) {
            if (i == kSegments) {
                state.PauseTiming();
                scene.reset();
                scene = std::make_unique<PhysicsScene>();
                settle(*scene);
                i = 0;
                state.ResumeTiming();
            }
            Stroke::Segment(i++, a, b);
            a.z += shiftZ;
            b.z += shiftZ;
            scene->plane().DeformAlongLine(a, b, kRadius, 8.0f);
        }
        if (keepAwake) scene->WakeAll();
        harness.Step();
        awake += scene->Awake();
        ++frames;
    }
    state.counters["awake"] =
        static_cast<double>(awake) / static_cast<double>(std::max(frames, 1L));
    state.counters["hash"] = std::fmod(std::fabs(scene->Hash()), 1.0e6);
}

const int kSides[] = {33, 65, 129, 257};

void Sides(benchmark::internal::Benchmark* b) {
    for (int n : kSides)
        b->Arg(n);
}

void SidesWithAndWithoutCollider(benchmark::internal::Benchmark* b) {
    for (int n : kSides) {
        b->Args({n, 1});
        b->Args({n, 0});
    }
}

BENCHMARK(BM_DigBucket)->Apply(Sides)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigScan)->Apply(Sides)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush)->Apply(SidesWithAndWithoutCollider)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigAndFlushAllocations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsFrame)
    ->Args({0, 1, 1})
    ->Args({2, 1, 1})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({2, 0, 1})
    ->Args({0, 1, 0})
    ->Args({2, 1, 0})
    ->Args({0, 0, 0})
    // Each reset lets thirty bodies settle for seconds of simulated time, untimed but slow.
    ->MinTime(0.2)
    ->Unit(benchmark::kMicrosecond);

// Keeps the console table and remembers each run's time per iteration and counters.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double seconds = 0.0;
        std::map<std::string, double> counters;
    };

    // With --benchmark_repetitions the median of the repetitions is kept (it is reported after
    // them); otherwise the one run.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred ||
                run.iterations == 0) {
                continue;
            }
            // Keyed by function and arguments only, without options such as min_time.
            const std::string& args = run.run_name.args;
            Result& r = results[run.run_name.function_name + (args.empty() ? "" : "/" + args)];
            r.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (const auto& [name, counter] : run.counters)
                r.counters[name] = counter.value;
        }
    }

    std::map<std::string, Result> results;
};

void PrintFigures(const FigureReporter& reporter) {
    const auto& r = reporter.results;
    const auto seconds = [&r](const std::string& name) -> double {
        const auto it = r.find(name);
        return it == r.end() ? 0.0 : it->second.seconds;
    };
    const auto counter = [&r](const std::string& name, const std::string& key) -> double {
        const auto it = r.find(name);
        if (it == r.end()) return -1.0;
        const auto c = it->second.counters.find(key);
        return c == it->second.counters.end() ? -1.0 : c->second;
    };
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::printf("\n");
    for (int n : kSides) {
        const std::string s = std::to_string(n);
        std::printf("dig_bucket_%d: %.2f us\n", n, seconds("BM_DigBucket/" + s) * 1e6);
        std::printf("dig_scan_%d: %.2f us\n", n, seconds("BM_DigScan/" + s) * 1e6);
        std::printf("dig_scan_over_bucket_%d: %.1f x\n", n,
                    ratio(seconds("BM_DigScan/" + s), seconds("BM_DigBucket/" + s)));
        std::printf(
            "dig_results_agree_%d: %d bool\n", n,
            counter("BM_DigBucket/" + s, "hash") == counter("BM_DigScan/" + s, "hash") ? 1 : 0);
        std::printf("vertex_upload_%d: %.2f us\n", n, seconds("BM_Flush/" + s + "/0") * 1e6);
        std::printf("flush_%d: %.2f us\n", n, seconds("BM_Flush/" + s + "/1") * 1e6);
    }
    const auto frame = [&](const char* name, const std::string& args, const char* over) {
        const std::string run = "BM_PhysicsFrame/" + args;
        std::printf("%s: %.2f us\n", name, seconds(run) * 1e6);
        std::printf("%s_awake_bodies: %.1f count\n", name, counter(run, "awake"));
        if (over != nullptr) {
            const std::string base = std::string("BM_PhysicsFrame/") + over;
            std::printf("%s_over_plain: %.2f x\n", name, ratio(seconds(run), seconds(base)));
        }
    };
    frame("physics_frame", "0/1/1", nullptr);
    frame("physics_frame_digging", "2/1/1", "0/1/1");
    frame("physics_frame_at_rest", "0/0/1", nullptr);
    frame("physics_frame_at_rest_digging_beside", "1/0/1", "0/0/1");
    frame("physics_frame_at_rest_digging_under", "2/0/1", "0/0/1");
    // The same frames with Bullet's general path for the bodies' sand contacts.
    frame("physics_frame_bullet_path", "0/1/0", nullptr);
    frame("physics_frame_digging_bullet_path", "2/1/0", "0/1/0");
    frame("physics_frame_at_rest_bullet_path", "0/0/0", nullptr);
    std::printf("physics_frame_own_over_bullet_path: %.2f x\n",
                ratio(seconds("BM_PhysicsFrame/0/1/1"), seconds("BM_PhysicsFrame/0/1/0")));
    std::printf("physics_frame_digging_own_over_bullet_path: %.2f x\n",
                ratio(seconds("BM_PhysicsFrame/2/1/1"), seconds("BM_PhysicsFrame/2/1/0")));
    double digAllocations = 0.0;
    for (int n : kSides)
        digAllocations +=
            std::max(0.0, counter("BM_DigBucket/" + std::to_string(n), "allocations"));
    digAllocations += std::max(0.0, counter("BM_DigAndFlushAllocations", "dig_allocations"));
    double flushAllocations = 0.0;
    for (int n : kSides) {
        flushAllocations +=
            std::max(0.0, counter("BM_Flush/" + std::to_string(n) + "/1", "allocations"));
    }
    flushAllocations += std::max(0.0, counter("BM_DigAndFlushAllocations", "flush_allocations"));
    std::printf("dig_heap_allocations: %.0f count\n", digAllocations);
    std::printf("flush_heap_allocations: %.0f count\n", flushAllocations);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintFigures(reporter);
    benchmark::Shutdown();
    return 0;
}
