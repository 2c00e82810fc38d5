#pragma once

#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

// A box collider: size metres along the object's local axes, centred on center (local space,
// both scaled by the transform).
class BoxCollider final : public Collider {
public:
    Vector3 center;
    Vector3 size{1.0f, 1.0f, 1.0f};

    ColliderShape DescribeShape() const override;

    static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace engine
