#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace testkit {

// The headless scene harness of the engine alone, which engine tests, benchmarks and tools
// share: a fresh engine on the fixed clock, in-memory preferences, content from the source tree
// (or another root), and stepping by frames. One harness at a time; it resets every engine
// service on creation and destruction. testkit::Harness is the same with the game's types.
class EngineHarness {
public:
    struct Options {
        // Content root; empty for the shipped content/.
        std::string contentRoot;
        // Seconds per frame of the fixed clock.
        double frameSeconds = engine::Engine::kHeadlessFrame;
        // Registers more types and start-up hooks after the engine's; none when null.
        void (*registerTypes)() = nullptr;
    };

    EngineHarness();
    explicit EngineHarness(Options options);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Runs frames on the fixed clock.
    void Step(int frames = 1);
    // Runs whole frames until at least this much unscaled time has passed.
    void StepSeconds(double seconds);

    // An empty active scene for objects built in code.
    engine::Scene& EmptyScene(const std::string& name = "Test");
    // A new active root object (or a child of parent) in the active scene.
    engine::GameObject& Create(const std::string& name = "GameObject",
                               engine::Transform* parent = nullptr);
    // Loads a scene from content now; false (with the errors printed) when it failed.
    bool LoadScene(const std::string& name);
    // Starts the game the way the program does: start-up hooks around the first scene load.
    bool StartGame(const std::string& firstScene);

    const std::string& contentRoot() const { return contentRoot_; }
    double frameSeconds() const { return frameSeconds_; }

    // The shipped content/ of the source tree.
    static std::string DefaultContentRoot();

private:
    std::string contentRoot_;
    double frameSeconds_;
};

}  // namespace testkit
