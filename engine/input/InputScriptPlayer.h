#pragma once

#include <cstddef>

#include "engine/core/EngineModule.h"
#include "engine/input/InputScript.h"

namespace engine {

// Plays an input script: in the platform-events phase of each frame it injects the events of
// that frame (Time::frameCount()) into Input. Events of frames already past when it was added
// play at once.
class InputScriptPlayer final : public EngineModule {
public:
    explicit InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

    void PollEvents() override;
    // True once every event has been injected.
    bool finished() const { return next_ >= script_.events().size(); }

private:
    InputScript script_;
    std::size_t next_ = 0;
};

}  // namespace engine
