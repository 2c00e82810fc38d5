#pragma once

#include "engine/core/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during a frame; positions are pixels with y up from the bottom edge.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    // Movement since the previous frame, in pixels.
    Vector2 deltaPosition;
};

}  // namespace engine
