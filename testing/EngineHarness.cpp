/*
 * Boots a headless engine for the lifetime of one object and drives it by frames. The constructor
 * settles the content root and boots, the destructor ends the run, and a file-wide flag marks the
 * time between. The other methods forward to static engine services, so the harness itself stores
 * just the root and the frame length.
 */
#include "testing/EngineHarness.h"

#include <cassert>
#include <utility>
#include <vector>

#include "engine/EngineSetup.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace testkit {

namespace {
bool g_alive = false;
}

std::string EngineHarness::DefaultContentRoot() {
    return BURROW_CONTENT_DIR;
}

EngineHarness::EngineHarness() : EngineHarness(Options{}) {}

EngineHarness::EngineHarness(Options options)
    : contentRoot_(std::move(options.contentRoot)), frameSeconds_(options.frameSeconds) {
    assert(!g_alive && "one harness at a time");
    g_alive = true;
    // Settled before boot copies it, so contentRoot() reports the path really used.
    if (contentRoot_.empty()) contentRoot_ = DefaultContentRoot();
    engine::BootOptions boot;
    boot.contentRoot = contentRoot_;
    boot.headless = true;
    boot.registerTypes = options.registerTypes;
    // Preferences stay in memory; a broken project.json shows in the scene loads that need it.
    std::vector<engine::ContentError> errors;
    engine::Boot(boot, errors);
}

EngineHarness::~EngineHarness() {
    engine::EndRun();
    g_alive = false;
}

void EngineHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine::Engine::Frame(frameSeconds_);
}

void EngineHarness::StepSeconds(double seconds) {
    // The tiny allowance absorbs rounding in the summed clock: with 0.02 s frames, 0.1 s takes
    // five frames even if their sum falls just short. Zero seconds runs none.
    const double end = engine::Time::unscaledTimeAsDouble() + seconds - 1e-9;
    while (engine::Time::unscaledTimeAsDouble() < end)
        engine::Engine::Frame(frameSeconds_);
}

engine::Scene& EngineHarness::EmptyScene(const std::string& name) {
    return engine::SceneManager::CreateScene(name);
}

engine::GameObject& EngineHarness::Create(const std::string& name, engine::Transform* parent) {
    return *engine::GameObject::Create(name, parent);
}

bool EngineHarness::LoadScene(const std::string& name) {
    return engine::SceneManager::LoadSceneNow(name);
}

bool EngineHarness::StartGame(const std::string& firstScene) {
    return engine::Engine::StartFirstScene(firstScene);
}

}  // namespace testkit
