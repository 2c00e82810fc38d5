/*
 * Registers the box's fields by name and hands their current values to the physics world as a Box
 * shape.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::DescribeShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

}  // namespace engine
