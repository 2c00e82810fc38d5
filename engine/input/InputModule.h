#pragma once

#include "engine/core/EngineModule.h"

namespace engine {

// Runs the input step of each frame (Input::ProcessFrame) in the platform-events phase; add it
// in every run, headless ones included, so that injected and scripted events take effect.
class InputModule final : public EngineModule {
public:
    // Starts from a clean input state.
    InputModule();
    void PollEvents() override;
    void Shutdown() override;
};

}  // namespace engine
