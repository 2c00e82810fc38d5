// A whole gameplay frame while the player digs, drawn at 540 x 960 through Mesa's software
// renderer on this one thread (its rasterizer threads off), as the window draws it: update,
// physics and the draw, waited for to the last pixel. The same frame with the sand drawn by the
// plain lit or unlit shader, or not drawn, shows what the sand's own shading and its mesh cost,
// in the same run. Skips without GL.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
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
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "testing/Harness.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// range(0): the sand drawn with its own shader (0), the plain lit one (1), the unlit one (2), or
// not drawn (3).
void BM_DrawnFrameWhileDigging(benchmark::State& state) {
    // Every pixel is then shaded on the thread that is timed.
    setenv("LP_NUM_THREADS", "0", 1);
    std::string error;
    if (!engine::Platform::hasGL() && !engine::Platform::OpenOffscreen(kWidth, kHeight, error)) {
        state.SkipWithError(("no GL: " + error).c_str());
        return;
    }
    testkit::Harness harness;
    engine::Screen::SetSize(kWidth, kHeight);
    std::unique_ptr<engine::RenderModule> module = engine::RenderModule::Create(error);
    if (module == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine::AddModule(std::move(module));
    engine::Prefs::SetInt("Recovery.Level", 0);
    if (!harness.StartGame("Gameplay")) {
        state.SkipWithError("Gameplay did not load");
        return;
    }
    harness.Step(30);
    const int variant = static_cast<int>(state.range(0));
    std::vector<engine::Material*> switched;
    for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>()) {
        engine::Material* m = r->sharedMaterial();
        if (variant == 0 || m == nullptr || m->shader() != engine::ShaderKind::Sand) continue;
        if (variant == 3) {
            r->SetEnabled(false);
            continue;
        }
        m->SetShader(variant == 1 ? engine::ShaderKind::Lit : engine::ShaderKind::Unlit);
        switched.push_back(m);
    }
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
    // The material is shared content: put it back for whatever runs next in the process.
    for (engine::Material* m : switched)
        m->SetShader(engine::ShaderKind::Sand);
    if (auto* render = engine::Engine::GetModule<engine::RenderModule>())
        state.counters["draws"] = static_cast<double>(render->backend()->frameDrawCalls());
    engine::Engine::Shutdown();
    engine::Platform::Close();
}
BENCHMARK(BM_DrawnFrameWhileDigging)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
