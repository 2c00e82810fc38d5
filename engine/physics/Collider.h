#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/physics/ColliderShape.h"

namespace engine {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class Rigidbody;

namespace physics_detail {
struct ColliderRecord;
}

// Base of the collision shapes. A collider moves with the nearest Rigidbody on its object or an
// ancestor (as part of that body's compound shape), or is static when there is none. It is in
// the physics world while it is enabled and its object is active. A trigger only reports
// overlaps (OnTriggerEnter) and pushes nothing. The transform's scale applies to the shape;
// fields and scale may change at any time and take effect at the next fixed step.
class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger = false;

    // The body that moves this collider, or null when it is static or not in the world.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; a zero box at the transform's position while the
    // collider is not in the world.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

    // The shape this collider stands for, from its current fields.
    virtual ColliderShape DescribeShape() const = 0;

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;

    physics_detail::ColliderRecord* record_ = nullptr;
};

}  // namespace engine
