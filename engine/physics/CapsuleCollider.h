#pragma once

#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// A capsule collider around center (local space): height is the full length including both
// caps, along local X, Y or Z for direction 0, 1 or 2. The radius is scaled by the larger of the
// other two axes' scales, the height by its own axis' scale.
class CapsuleCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ColliderShape DescribeShape() const override;

    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace engine
