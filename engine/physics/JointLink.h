#pragma once

#include "engine/core/Vector3.h"

namespace engine {

// What a joint's link between its two bodies is: a spring (a force each step) or a hinge (a
// constraint turning about an axis), with the values of that kind (the rest stay at their
// defaults). The physics world links the bodies from this alone.
struct JointLink {
    enum class Kind { Spring, Hinge };

    Kind kind = Kind::Spring;
    // Spring: stiffness (N/m), damping (N s/m), the rest range and its slack (m).
    float spring = 0.0f;
    float damper = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float tolerance = 0.0f;
    // Hinge: the axis in the joint object's local space.
    Vector3 axis;

    bool operator==(const JointLink&) const = default;
};

}  // namespace engine
