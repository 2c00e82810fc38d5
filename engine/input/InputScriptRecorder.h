#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Vector2.h"
#include "engine/input/Touch.h"

namespace engine {

// Records the pointer as the game saw it, as an input script that plays it back: at the end of
// each frame it compares Input's mouse and touches with the frame before and notes every
// change (a move, a press or release, a touch's phase) on that frame, in screen pixels. The
// script also names the screen size it was made at.
class InputScriptRecorder final : public EngineModule {
public:
    InputScriptRecorder();

    void EndOfFrame() override;

    // The script so far as JSON text.
    std::string Text() const;
    // Writes the script to path (through a temporary file beside it, so a reader never sees
    // half of it); false with the reason in error.
    bool Write(const std::string& path, std::string& error) const;

private:
    struct Change {
        enum class Kind { Position, Button, Touch };
        std::int64_t frame = 0;
        Kind kind = Kind::Position;
        int id = 0;
        bool down = false;
        TouchPhase phase = TouchPhase::Began;
        Vector2 position;
    };

    std::vector<Change> changes_;
    Vector2 mouse_;
    bool buttons_[3] = {false, false, false};
    int width_ = 0, height_ = 0;
};

}  // namespace engine
