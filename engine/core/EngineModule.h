#pragma once

namespace engine {

// A subsystem that joins the frame loop at fixed points (input, physics, rendering, audio).
// Every hook is optional; modules run in the order they were added.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Step 1: platform events into input state.
    virtual void PollEvents() {}
    // Step 2, per fixed step: after every FixedUpdate, advance the simulation by dt seconds,
    // then deliver its callbacks.
    virtual void FixedStep(float dt) { (void)dt; }
    // Step 6: draw the frame.
    virtual void Render() {}
    // Step 7, after destroys and scene loads.
    virtual void EndOfFrame() {}
    // The engine is being reset or shut down: drop everything tied to the old objects.
    virtual void Shutdown() {}
};

}  // namespace engine
