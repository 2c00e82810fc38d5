#pragma once

#include "engine/core/Vector3.h"

namespace engine {

// A half-line from origin along direction (world space unless stated); direction is kept unit
// length by the constructor.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::Forward();

    constexpr Ray() = default;
    // A direction of zero length reads as +Z.
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_) {
        const Vector3 d = direction_.Normalized();
        direction = d == Vector3::Zero() ? Vector3::Forward() : d;
    }

    // The point distance metres along the ray.
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
