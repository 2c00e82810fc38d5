#pragma once

#include "engine/core/Vector3.h"

namespace game {

// An infinite plane in world space as a unit normal and a distance: a point p lies on it when
// Dot(normal, p) + distance is 0. A zero normal stands for no plane.
struct Plane {
    engine::Vector3 normal;
    float distance = 0.0f;
};

}  // namespace game
