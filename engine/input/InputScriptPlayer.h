#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/input/InputScript.h"

namespace engine {

// Plays an input script: in the platform-events phase of each frame it injects the events of
// that frame (Time::frameCount()) into Input, making a drag's events as its frames come.
// Events of frames already past when it was added play at once (a drag that is under way
// jumps to where it is now). A point of a space that cannot be placed yet is skipped, with one
// message on standard error. Nothing is allocated after the first frame.
class InputScriptPlayer final : public EngineModule {
public:
    explicit InputScriptPlayer(InputScript script);

    void PollEvents() override;
    // True once every event has been injected.
    bool finished() const { return next_ >= script_.entries().size() && active_.empty(); }

private:
    struct Active {
        std::size_t entry = 0;  // index into the script's entries
        std::int64_t step = 0;  // the next step of a drag: 0 press, 1..frames moves, then release
    };

    // Injects what an entry does up to this frame; true when it has nothing left to do.
    bool Play(Active& active, std::int64_t frame);
    // Injects a mouse position or a touch at a script point; false when it could not be placed.
    bool Point(const InputScript::Entry& e, Vector2 point, bool touch, TouchPhase phase);

    InputScript script_;
    std::size_t next_ = 0;
    std::vector<Active> active_;  // in the order the entries were written
    bool warned_ = false;
};

}  // namespace engine
