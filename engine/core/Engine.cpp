/*
 * Drives the engine through static state: a list of owned modules and a flag that is set while
 * Frame runs. Init clears that list through Shutdown, so modules are added after Init. Frame then
 * calls the passes, routines and modules in sequence.
 */
#include "engine/core/Engine.h"

#include "engine/core/Application.h"
#include "engine/core/Destroy.h"
#include "engine/core/Passes.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace engine {

bool Engine::inFrame_ = false;

std::vector<std::unique_ptr<EngineModule>>& Engine::Modules() {
    static std::vector<std::unique_ptr<EngineModule>> modules;
    return modules;
}

void Engine::Init(bool headless) {
    Shutdown();
    Time::Reset();
    Application::Reset();
    Application::SetHeadless(headless);
    Screen::Reset();
}

void Engine::Shutdown() {
    // Scenes go before Passes is reset, because a GameObject's destructor marks Passes dirty.
    SceneManager::Reset();
    DestroyQueue::Reset();
    RoutineScheduler::Reset();
    // Every module shuts down before the first is freed, so one may still reach another here.
    for (auto& m : Modules())
        m->Shutdown();
    Modules().clear();
    Passes::Reset();
}

EngineModule& Engine::AddModule(std::unique_ptr<EngineModule> module) {
    Modules().push_back(std::move(module));
    return *Modules().back();
}

bool Engine::StartFirstScene(const std::string& sceneName) {
    Application::RunStartupHooks(Application::StartupPhase::BeforeFirstSceneLoad);
    // A failed load returns before the second group of hooks runs.
    if (!SceneManager::LoadSceneNow(sceneName)) return false;
    Application::RunStartupHooks(Application::StartupPhase::AfterFirstSceneLoad);
    return true;
}

void Engine::Frame(double unscaledDelta) {
    inFrame_ = true;
    Time::BeginFrame(unscaledDelta);
    auto& modules = Modules();
    for (auto& m : modules)
        m->PollEvents();

    const int steps = Time::TakeFixedSteps();
    // May run zero times or several: with three steps, FixedUpdate and the module steps alternate
    // three times before the single Update.
    for (int i = 0; i < steps; ++i) {
        Time::BeginFixedStep();
        Passes::FixedUpdate();
        for (auto& m : modules)
            m->FixedStep(Time::fixedDeltaTime());
        Time::EndFixedStep();
    }

    Passes::StartAndUpdate();
    RoutineScheduler::ResumeAll();
    Passes::LateUpdate();
    for (auto& m : modules)
        m->Render();

    // Comes after Render, so an object queued by Destroy during Update is still in its scene when
    // the frame is drawn.
    DestroyQueue::ProcessDue();
    SceneManager::ProcessPendingLoads();
    for (auto& m : modules)
        m->EndOfFrame();
    inFrame_ = false;
}

}  // namespace engine
