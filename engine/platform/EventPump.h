#pragma once

#include "engine/core/EngineModule.h"

namespace engine {

// The platform-events step of each frame: drains SDL's event queue into Input (touches and the
// mouse, ignoring mouse events SDL synthesises from touches), focus changes into
// Application::SetFocus, quit into Application::Quit(0) and resizes into Screen.
class EventPump final : public EngineModule {
public:
    void PollEvents() override { Pump(); }
    // Drains the queue now; the window loop also calls it while the game is paused. A no-op
    // when SDL's event subsystem is not running.
    static void Pump();
};

}  // namespace engine
