// The interface's per-frame cost: layout and batching, alone and with GL submission, of a screen
// of 60 elements, against the same frame with a tenth of them, in one run. Under Mesa's software
// rasteriser the submitted frame's time is mostly the rasteriser's; the figure the interface
// answers for is the one without GL.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiModule.h"
#include "testing/AllocationCounter.h"
#include "testing/Harness.h"
#include "testing/UiBuilder.h"

namespace {

// count elements in equal thirds: panels (boxes with outline and shadow), labels, and buttons
// with a label, spread over a 1080 x 1920 screen.
void BuildInterface(int count) {
    engine::Canvas& canvas = testkit::MakeCanvas("Canvas");
    engine::GameObject& root = canvas.gameObject();
    for (int i = 0; i < count; ++i) {
        const int column = i % 4;
        const int row = i / 4;
        const float x = static_cast<float>(column * 240 - 360);
        const float y = static_cast<float>(row * 110 - 800);
        const testkit::UiRect r = testkit::Centered({x, y}, {220, 100});
        const std::string name = "E" + std::to_string(i);
        switch (i % 3) {
            case 0: {
                engine::Image& image = testkit::AddImage(root, name, r);
                image.cornerRadius = 30;
                image.outlineWidth = 6;
                image.shadowColor = {0, 0, 0, 0.25f};
                break;
            }
            case 1:
                testkit::AddText(root, name, "Label " + std::to_string(i), 36, r);
                break;
            default: {
                engine::Button& b = testkit::AddButton(root, name, r);
                testkit::AddText(b.gameObject(), "Label", "GO", 40,
                                 {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
                break;
            }
        }
    }
}

// One interface frame of range(0) elements: layout, geometry, and with range(1) the draw into an
// offscreen GL target (where one can be made). Counters: the
// draw calls (GL) or draw commands (no GL), heap allocations per frame once warm, and the
// vertex count as the result hash.
void BM_InterfaceFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool wantGl = state.range(1) != 0;
    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene("Bench");
    engine::Screen::SetSize(1080, 1920);
    std::string error;
    const bool gl = wantGl && engine::Platform::OpenOffscreen(1080, 1920, error);
    BuildInterface(count);
    auto* module = engine::Engine::GetModule<engine::UiModule>();
    if (module == nullptr) {
        state.SkipWithError("no interface module");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        module->Render();
        module->DrawOverlay(1080, 1920);
    }
    const std::uint64_t before = testkit::AllocationCount();
    for (auto _ : state) {
        module->Render();
        module->DrawOverlay(1080, 1920);
    }
    const std::uint64_t allocations = testkit::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] =
        static_cast<double>(gl ? module->lastDrawCalls() : module->geometry().commands.size());
    state.counters["gl"] = gl ? 1 : 0;
    state.counters["hash_vertices"] = static_cast<double>(module->geometry().vertices.size());
    engine::Platform::Close();
}
BENCHMARK(BM_InterfaceFrame)
    ->Args({6, 0})
    ->Args({60, 0})
    ->Args({6, 1})
    ->Args({60, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
