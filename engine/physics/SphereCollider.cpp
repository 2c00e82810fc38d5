/*
 * Describes a sphere collider to the physics code as plain values, copied afresh on each call and
 * still in local space, without scale.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::DescribeShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

}  // namespace engine
