#pragma once

#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// A sphere collider around center (local space); the radius is scaled by the largest absolute
// component of the transform's scale.
class SphereCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    ColliderShape DescribeShape() const override;

    static void Reflect(TypeBuilder<SphereCollider>& t);
};

}  // namespace engine
