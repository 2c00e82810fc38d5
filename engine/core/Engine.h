#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

// Owns the frame loop and the engine-wide state. A frame runs in a fixed order: platform
// events; fixed steps (FixedUpdate, then each module's simulation step); Start and Update;
// routines; LateUpdate; render; destroys that are due, then a pending scene load.
class Engine {
public:
    // Resets every engine service to its start-up state (objects, scenes, time, routines).
    static void Init(bool headless);
    // Destroys every object and module.
    static void Shutdown();

    // Adds a module for the rest of this run; the engine owns it.
    static EngineModule& AddModule(std::unique_ptr<EngineModule> module);
    template <class T>
    static T* GetModule() {
        for (const auto& m : Modules()) {
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        }
        return nullptr;
    }

    // Loads the first scene between the two start-up hooks. False when it failed to load.
    static bool StartFirstScene(const std::string& sceneName);

    // Runs one frame that lasted unscaledDelta seconds.
    static void Frame(double unscaledDelta);

    // True while a frame runs (hooks, routines, rendering and the end of the frame).
    static bool inFrame() { return inFrame_; }

    // The headless clock: every frame lasts exactly this long.
    static constexpr double kHeadlessFrame = 1.0 / 60.0;

private:
    static std::vector<std::unique_ptr<EngineModule>>& Modules();
    static bool inFrame_;
};

}  // namespace engine
