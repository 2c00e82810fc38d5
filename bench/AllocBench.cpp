// Heap allocations per frame of a shipped level played headless while the player digs without
// pause, once simulated only and once drawn into an offscreen GL target. Two counts: operator new
// (the game, the engine and the C++ library) and malloc (every heap block of the process: the
// C++ ones, Bullet's, and what Mesa allocates from C when it draws). Both must stay at 0 per frame
// once warm, apart from what the GL driver does on its own.
//
// ALLOC_BENCH_TRACE=N prints the call stacks of the first N blocks counted while measuring (on
// standard error; the program links with -rdynamic so that the stacks carry names).
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Find.h"
#include "engine/core/Screen.h"
#include "engine/core/Vector2.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderModule.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/RecoverySession.h"
#include "testing/AllocationCounter.h"
#include "testing/Harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define ALLOC_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOC_BENCH_SANITIZED 1
#endif
#endif

namespace {

std::atomic<std::uint64_t> g_blocks{0};
// While set, every counted block may print its stack (ALLOC_BENCH_TRACE).
std::atomic<bool> g_measuring{false};
std::atomic<int> g_traceLeft{0};
[[maybe_unused]] thread_local bool t_tracing = false;

[[maybe_unused]] void Counted() {
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    if (!g_measuring.load(std::memory_order_relaxed) || t_tracing) return;
    if (g_traceLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
    t_tracing = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    static const char kRule[] = "---- allocation while measuring\n";
    (void)!write(STDERR_FILENO, kRule, sizeof kRule - 1);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    t_tracing = false;
}

}  // namespace

#if !defined(ALLOC_BENCH_SANITIZED)
// glibc's own entry points: the replacements below count and hand over to them.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    Counted();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Counted();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    Counted();
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t align, std::size_t size) {
    Counted();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    Counted();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    Counted();
    void* p = __libc_memalign(align, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace {

constexpr int kStrokeFrames = 150;
constexpr int kLiftFrames = 6;
constexpr int kWarmFrames = 3 * (kStrokeFrames + kLiftFrames);
constexpr int kMeasuredFrames = 4 * (kStrokeFrames + kLiftFrames);

// Where a level is dug: a box in screen fractions (y up) that keeps the balls away from the
// enemies, so that the level stays in play however long the strokes go on.
struct DigArea {
    float x0, x1, y0, y1;
};

// Where templates/levels/LevelN stands in the Gameplay scene's level list, which is the index the
// level controller starts from; -1 when it is not listed.
int IndexOfLevel(int number) {
    std::ifstream in(testkit::Harness::DefaultContentRoot() + "/scenes/Gameplay.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\"templates/levels/";
    const std::string wanted = "Level" + std::to_string(number) + "\"";
    int index = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        if (text.compare(at, wanted.size(), wanted) == 0) return index;
        ++index;
    }
    return -1;
}

DigArea AreaOf(int level) {
    // Level 14: the right half, away from the enemy over the ball over the fan.
    if (level == 14) return {0.55f, 0.9f, 0.45f, 0.85f};
    return {0.12f, 0.88f, 0.32f, 0.88f};
}

// The finger of frame f: strokes of kStrokeFrames frames with short lifts between them, sweeping
// a slowly drifting figure over the area, so that most frames dig sand that was not dug before.
void Finger(int f, const DigArea& area, int width, int height) {
    const int inStroke = f % (kStrokeFrames + kLiftFrames);
    const bool down = inStroke < kStrokeFrames;
    const float t = static_cast<float>(f);
    const float u = 0.5f + 0.5f * std::sin(0.045f * t) * std::cos(0.0031f * t);
    const float v = 0.5f + 0.5f * std::sin(0.017f * t + 0.8f);
    const float x = area.x0 + (area.x1 - area.x0) * u;
    const float y = area.y0 + (area.y1 - area.y0) * v;
    engine::Input::InjectMousePosition(
        engine::Vector2(x * static_cast<float>(width), y * static_cast<float>(height)));
    engine::Input::InjectMouseButton(0, down);
}

int ChangedVertices() {
    int sum = 0;
    for (const game::PlaneDeformer* d : engine::FindObjectsOfType<game::PlaneDeformer>())
        sum += d->RecoveryChangedVertices();
    return sum;
}

std::vector<const engine::Mesh*> SandMeshes() {
    std::vector<const engine::Mesh*> out;
    for (const game::PlaneDeformer* d : engine::FindObjectsOfType<game::PlaneDeformer>()) {
        const engine::MeshFilter* filter = d->GetComponent<engine::MeshFilter>();
        if (filter != nullptr && filter->sharedMesh() != nullptr)
            out.push_back(filter->sharedMesh());
    }
    return out;
}

// What the renderer has sent of the sand meshes, summed.
engine::GlRenderer::MeshUploads SandUploads(const engine::GlRenderer* gl,
                                            const std::vector<const engine::Mesh*>& meshes) {
    engine::GlRenderer::MeshUploads sum;
    if (gl == nullptr) return sum;
    for (const engine::Mesh* mesh : meshes) {
        const engine::GlRenderer::MeshUploads u = gl->uploadsOf(*mesh);
        sum.uploads += u.uploads;
        sum.vertexBytes += u.vertexBytes;
        sum.indexBytes += u.indexBytes;
    }
    return sum;
}

// templates/levels/Level<range(0)>, drawn when range(1) is 1.
void BM_DiggingFrameAllocations(benchmark::State& state) {
    testkit::Harness harness;
    const int index = IndexOfLevel(static_cast<int>(state.range(0)));
    if (index < 0) {
        state.SkipWithError("the level is not in the Gameplay scene's list");
        return;
    }
    engine::Prefs::SetInt("Recovery.Level", index);
    const bool draw = state.range(1) != 0;
    const DigArea area = AreaOf(static_cast<int>(state.range(0)));
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    engine::RenderModule* render = nullptr;
    if (draw) {
        std::string error;
        if (!engine::Platform::OpenOffscreen(width, height, error)) {
            state.SkipWithError(("no offscreen GL target: " + error).c_str());
            return;
        }
        std::unique_ptr<engine::RenderModule> module = engine::RenderModule::Create(error);
        if (module == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        render = module.get();
        engine::Engine::AddModule(std::move(module));
    }
    if (!harness.StartGame("Gameplay")) {
        state.SkipWithError("Gameplay did not load");
        return;
    }
    harness.Step(30);
    int frame = 0;
    for (; frame < kWarmFrames; ++frame) {
        Finger(frame, area, width, height);
        harness.Step(1);
    }

    const char* trace = std::getenv("ALLOC_BENCH_TRACE");
    g_traceLeft = trace != nullptr ? std::atoi(trace) : 0;
    const int eatenBefore = game::RecoverySession::Eaten();
    const int changedBefore = ChangedVertices();
    std::uint64_t news = 0, blocks = 0;
    int uploadFrames = 0;
    const engine::GlRenderer* gl = render != nullptr ? render->backend() : nullptr;
    const std::vector<const engine::Mesh*> sand = SandMeshes();
    const engine::GlRenderer::MeshUploads sand0 = SandUploads(gl, sand);
    for (auto _ : state) {
        const std::uint64_t news0 = testkit::AllocationCount();
        const std::uint64_t blocks0 = g_blocks.load();
        g_measuring = true;
        for (int i = 0; i < kMeasuredFrames; ++i, ++frame) {
            Finger(frame, area, width, height);
            const std::uint64_t sent = SandUploads(gl, sand).uploads;
            harness.Step(1);
            if (SandUploads(gl, sand).uploads != sent) ++uploadFrames;
        }
        g_measuring = false;
        news += testkit::AllocationCount() - news0;
        blocks += g_blocks.load() - blocks0;
    }
    engine::Input::InjectMouseButton(0, false);
    const double frames = static_cast<double>(kMeasuredFrames) * state.iterations();
    state.counters["new_per_frame"] = static_cast<double>(news) / frames;
#if defined(ALLOC_BENCH_SANITIZED)
    (void)blocks;
    state.counters["malloc_per_frame"] = -1;  // the sanitizer owns malloc
#else
    state.counters["malloc_per_frame"] = static_cast<double>(blocks) / frames;
#endif
    // Proof that the frames dug and played: sand vertices lowered while measuring, enemies eaten
    // then, the draw calls of the last frame.
    state.counters["dug_vertices"] = ChangedVertices() - changedBefore;
    state.counters["eaten"] = game::RecoverySession::Eaten() - eatenBefore;
    state.counters["failed"] = game::RecoverySession::Failed() ? 1 : 0;
    state.counters["draw_calls"] = gl != nullptr ? static_cast<double>(gl->frameDrawCalls()) : 0;
    // The sand's mesh data sent to GL in a frame that sent any: vertices, and indices.
    if (uploadFrames > 0) {
        const engine::GlRenderer::MeshUploads sent = SandUploads(gl, sand);
        state.counters["sand_upload_frames"] = uploadFrames;
        state.counters["sand_vertex_bytes_per_upload_frame"] =
            static_cast<double>(sent.vertexBytes - sand0.vertexBytes) / uploadFrames;
        state.counters["sand_index_bytes_per_upload_frame"] =
            static_cast<double>(sent.indexBytes - sand0.indexBytes) / uploadFrames;
    }
}
// Level 4, and level 14 (fan, spikes), each without and with drawing.
BENCHMARK(BM_DiggingFrameAllocations)
    ->ArgNames({"level", "draw"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({14, 0})
    ->Args({14, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
