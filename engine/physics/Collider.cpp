/*
 * Ties a collider to the current PhysicsWorld: enabling adds it, disabling or destroying removes
 * it, and questions about its body and bounds are passed on. Each call looks the world up again
 * and copes with there being none.
 */
#include "engine/physics/Collider.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // The derived part is already destroyed here, so the removal must not call DescribeShape,
    // which is pure virtual in this class.
    if (record_ != nullptr) {
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
    }
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->AttachedBody(*this) : nullptr;
}

Bounds Collider::bounds() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->ColliderBounds(*this)
                        : Bounds(transform().position(), Vector3::Zero());
}

}  // namespace engine
