#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// One vertex as the GL backend uploads it: 12 floats, interleaved.
struct RenderVertex {
    Vector3 position;
    Vector3 normal{0.0f, 0.0f, -1.0f};
    Vector2 uv;
    Color color = Color::White();
};

}  // namespace engine
