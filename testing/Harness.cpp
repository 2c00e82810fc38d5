#include "testing/Harness.h"

#include <cassert>

#include "engine/EngineSetup.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/Game.h"

namespace testkit {

namespace {
bool g_alive = false;
}

std::string Harness::DefaultContentRoot() {
    return BURROW_CONTENT_DIR;
}

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(std::move(options)) {
    assert(!g_alive && "one harness at a time");
    g_alive = true;
    if (options_.contentRoot.empty()) options_.contentRoot = DefaultContentRoot();
    engine::BootOptions boot;
    boot.contentRoot = options_.contentRoot;
    boot.headless = true;
    boot.registerTypes = options_.registerGame ? &game::RegisterGame : nullptr;
    // Preferences stay in memory; a broken project.json shows in the scene loads that need it.
    std::vector<engine::ContentError> errors;
    engine::Boot(boot, errors);
}

Harness::~Harness() {
    engine::EndRun();
    g_alive = false;
}

void Harness::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine::Engine::Frame(options_.frameSeconds);
}

void Harness::StepSeconds(double seconds) {
    const double end = engine::Time::unscaledTimeAsDouble() + seconds - 1e-9;
    while (engine::Time::unscaledTimeAsDouble() < end)
        engine::Engine::Frame(options_.frameSeconds);
}

engine::Scene& Harness::EmptyScene(const std::string& name) {
    return engine::SceneManager::CreateScene(name);
}

engine::GameObject& Harness::Create(const std::string& name, engine::Transform* parent) {
    return *engine::GameObject::Create(name, parent);
}

bool Harness::LoadScene(const std::string& name) {
    return engine::SceneManager::LoadSceneNow(name);
}

bool Harness::StartGame(const std::string& firstScene) {
    return engine::Engine::StartFirstScene(firstScene);
}

}  // namespace testkit
