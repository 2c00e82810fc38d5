#pragma once

#include <algorithm>
#include <cmath>

namespace game {

// The shape a stroke digs: the height the sand is lowered to at a distance (given squared,
// measured along the plane) from the stroke's segment, for a stroke of radius reaching down to
// floor (negative). A flat floor out to two thirds of the radius, rising smoothly to the surface
// (0) at the radius and beyond. Header-only, so that the engine's physics tests and the
// benchmarks dig the game's own shape without linking the game.
inline float DugHeight(float distanceSquared, float radius, float floor) {
    const float k = std::clamp((1.0f - std::sqrt(distanceSquared) / radius) * 3.0f, 0.0f, 1.0f);
    return floor * (k * k * (3.0f - 2.0f * k));
}

}  // namespace game
