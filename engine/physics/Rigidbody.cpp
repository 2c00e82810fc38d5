/*
 * Puts a body into the physics world and gives access to its motion. While a current PhysicsWorld
 * exists, calls are forwarded to it and the values come from there. Without one, the velocity and
 * sleep methods work on private fields and the pose methods on the transform, so setters and
 * getters still agree. Forces have no such fallback. OnEnable and OnDisable mark the span in which
 * the body takes part.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::Rigidbody() = default;

// A body that still has a record asks the world to drop it; one without a record is destroyed
// without touching the world.
Rigidbody::~Rigidbody() {
    if (record_ != nullptr) {
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(*this);
    }
}

// Registers the editor-set fields under their names. The record, the stored velocities and the
// sleep flag are left out.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("rollingResistance", &Rigidbody::rollingResistance)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("interpolation", &Rigidbody::interpolation)
        .Field("constraints", &Rigidbody::constraints);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(*this);
}

// The const_cast lets a const getter pass this body to the world as a non-const reference.
Vector3 Rigidbody::velocity() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->BodyVelocity(const_cast<Rigidbody&>(*this)) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SetBodyVelocity(*this, v);
    } else {
        velocity_ = v;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->BodyAngularVelocity(const_cast<Rigidbody&>(*this)) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SetBodyAngularVelocity(*this, v);
    } else {
        angularVelocity_ = v;
    }
}

Vector3 Rigidbody::position() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->BodyPosition(const_cast<Rigidbody&>(*this)) : transform().position();
}

Quaternion Rigidbody::rotation() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->BodyRotation(const_cast<Rigidbody&>(*this)) : transform().rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        // Null stands for the half of the pose that is not given. The pointer refers to a
        // parameter, so it is valid only during this call.
        w->MoveBody(*this, &p, nullptr);
    } else {
        transform().SetPosition(p);
    }
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->MoveBody(*this, nullptr, &q);
    } else {
        transform().SetRotation(q);
    }
}

// The last argument tells a force (false) from a torque (true). Without a world the push is
// dropped, not stored for later.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBodyForce(*this, force, mode, false);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBodyForce(*this, torque, mode, true);
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    // Without a world this is the transform's position, and the push is dropped in AddForce.
    const Vector3 centre = worldCenterOfMass();
    const float distance = Vector3::Distance(centre, explosionPosition);
    float scale = 1.0f;
    if (explosionRadius > 0.0f) {
        if (distance > explosionRadius) return;
        // Falls linearly to 0 at the radius: force 100, radius 10 and distance 4 give 0.6, so a
        // push of 60.
        scale = 1.0f - distance / explosionRadius;
    }
    // Lowering the centre tilts the push upwards without changing its reach.
    const Vector3 from = explosionPosition - Vector3::Up() * upwardsModifier;
    // With the centre at the origin, a blast at (3, 0, 0) and a modifier of 4, from is (3, -4, 0)
    // and the direction (-0.6, 0.8, 0).
    const Vector3 direction = (centre - from).Normalized();
    // A centre lying on the lowered point has no direction to be pushed in.
    if (direction == Vector3::Zero()) return;
    AddForce(direction * (explosionForce * scale), mode);
}

void Rigidbody::Sleep() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SleepBody(*this);
    } else {
        sleeping_ = true;
    }
}

bool Rigidbody::IsSleeping() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->BodySleeping(const_cast<Rigidbody&>(*this)) : sleeping_;
}

void Rigidbody::WakeUp() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->WakeBody(*this);
    } else {
        sleeping_ = false;
    }
}

Vector3 Rigidbody::worldCenterOfMass() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->BodyCenterOfMass(const_cast<Rigidbody&>(*this))
                        : transform().position();
}

}  // namespace engine
