#pragma once

#include "engine/core/Vector3.h"

namespace engine {

class Mesh;

// What a collider's shape is built from: its kind and the editor-set values that matter for that
// kind (the rest stay at their defaults). The physics world builds the shape from this alone and
// rebuilds it when the description changes.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Kind kind = Kind::Box;
    // Local-space offset of the shape from the object.
    Vector3 center;
    // Box: full size along the local axes.
    Vector3 size;
    // Sphere and capsule.
    float radius = 0.0f;
    // Capsule: full length including the caps, along local axis direction (0 X, 1 Y, 2 Z).
    float height = 0.0f;
    int direction = 0;
    // Mesh: the triangles, or null for no shape.
    const Mesh* mesh = nullptr;

    bool operator==(const ColliderShape&) const = default;
};

}  // namespace engine
