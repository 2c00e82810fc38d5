/*
 * Keeps the program-wide run state in static members; Quit only records a request, while a focus
 * change goes straight on to active components.
 */
#include "engine/core/Application.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Passes.h"

namespace engine {

int Application::targetFrameRate_ = -1;
int Application::vSyncCount_ = 1;
bool Application::runInBackground_ = false;
bool Application::focused_ = true;
bool Application::headless_ = false;
bool Application::quitRequested_ = false;
int Application::exitCode_ = 0;

namespace {
// Function-local statics are built on the first call, so even a static initialiser elsewhere can
// add a hook.
std::vector<std::function<void()>>& Hooks(Application::StartupPhase phase) {
    static std::vector<std::function<void()>> before;
    static std::vector<std::function<void()>> after;
    return phase == Application::StartupPhase::BeforeFirstSceneLoad ? before : after;
}
}  // namespace

void Application::Quit(int exitCode) {
    // The first request fixes the code: Quit(2) followed by Quit(0) leaves 2.
    if (!quitRequested_) exitCode_ = exitCode;
    quitRequested_ = true;
}

void Application::SetFocus(bool focused) {
    if (focused == focused_) return;
    // Stored before the pass, so a component asking isFocused() in its hook gets the new value.
    focused_ = focused;
    Passes::ForEachActive([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Application::AddStartupHook(StartupPhase phase, std::function<void()> hook) {
    Hooks(phase).push_back(std::move(hook));
}

void Application::RunStartupHooks(StartupPhase phase) {
    for (const auto& hook : Hooks(phase))
        hook();
}

// Leaves headless_ and the registered start-up hooks as they are.
void Application::Reset() {
    targetFrameRate_ = -1;
    vSyncCount_ = 1;
    runInBackground_ = false;
    focused_ = true;
    quitRequested_ = false;
    exitCode_ = 0;
}

}  // namespace engine
