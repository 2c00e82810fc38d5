/*
 * Carries state between a Rigidbody and its Bullet body. With no live record, velocities and the
 * sleep flag are kept in the Rigidbody's own fields, poses come from its Transform, and forces are
 * dropped; RebuildBody reads those fields when the body first enters the world. Velocities, forces
 * and sleep act on the Bullet body at once, while a move is only noted in the record until
 * SyncBodies takes it in.
 */
#include "engine/core/Transform.h"
#include "engine/physics/bullet/WorldImpl.h"

// A body's state as its Rigidbody reads and changes it between steps: velocities, poses,
// forces, sleep. Each call first brings the body's record up to date (Impl::Live).

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::Pose;
using physics_detail::ToBt;

Vector3 PhysicsWorld::BodyVelocity(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    return b != nullptr ? FromBt(b->body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rb, Vector3 v) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) {
        rb.velocity_ = v;
        return;
    }
    if (b->kinematic) return;
    // The factor is 0 on a frozen axis and 1 elsewhere: with X frozen, (3, 2, 0) becomes (0, 2,
    // 0). Masking comes before the comparison, so a push along a frozen axis alone does not wake a
    // sleeper.
    const btVector3 velocity = ToBt(v) * b->body->getLinearFactor();
    // The velocity it has already (a sleeper's is zero) changes nothing and wakes nothing.
    if (velocity == b->body->getLinearVelocity()) return;
    b->body->setLinearVelocity(velocity);
    b->body->activate(true);
}

Vector3 PhysicsWorld::BodyAngularVelocity(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    return b != nullptr ? FromBt(b->body->getAngularVelocity()) : rb.angularVelocity_;
}

void PhysicsWorld::SetBodyAngularVelocity(Rigidbody& rb, Vector3 w) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) {
        rb.angularVelocity_ = w;
        return;
    }
    if (b->kinematic) return;
    const btVector3 spin = ToBt(w) * b->body->getAngularFactor();
    if (spin == b->body->getAngularVelocity()) return;
    b->body->setAngularVelocity(spin);
    b->body->activate(true);
}

Vector3 PhysicsWorld::BodyPosition(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.transform().position();
    // A pending move reads back as if already made, though the Bullet body has not moved yet.
    if (b->hasMovePos) return b->movePos;
    // Bullet's transform is the centre-of-mass frame, objectPose * com, so com is undone here:
    // unrotated, with the centre 1 above the object's origin, a body at height 5 gives 4.
    return FromBt((b->body->getWorldTransform() * b->com.inverse()).getOrigin());
}

Quaternion PhysicsWorld::BodyRotation(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.transform().rotation();
    if (b->hasMoveRot) return b->moveRot;
    return FromBt((b->body->getWorldTransform() * b->com.inverse()).getRotation()).Normalized();
}

// A null part is left as it is, and a later call replaces a target still pending. Nothing is woken
// here; SyncBodies does that when it applies the move.
void PhysicsWorld::MoveBody(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) {
        if (position != nullptr) rb.transform().SetPosition(*position);
        if (rotation != nullptr) rb.transform().SetRotation(*rotation);
        return;
    }
    if (position != nullptr) {
        b->hasMovePos = true;
        b->movePos = *position;
    }
    if (rotation != nullptr) {
        b->hasMoveRot = true;
        b->moveRot = rotation->Normalized();
    }
}

void PhysicsWorld::AddBodyForce(Rigidbody& rb, Vector3 v, ForceMode mode, bool torque) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr || b->kinematic) return;
    btRigidBody& body = *b->body;
    // Unlike the velocity setters, this wakes the body even for a zero vector.
    body.activate(true);
    const btVector3 f = ToBt(v);
    if (!torque) {
        switch (mode) {
            case ForceMode::Force:
                body.applyCentralForce(f);
                break;
            case ForceMode::Acceleration:
                // Bullet divides by the mass again: 3 on a mass of 2 is a force of 6, which
                // accelerates the body by 3.
                body.applyCentralForce(f * b->mass);
                break;
            case ForceMode::Impulse:
                body.applyCentralImpulse(f);
                break;
            case ForceMode::VelocityChange:
                body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
                break;
        }
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(f);
            break;
        case ForceMode::Acceleration: {
            // Inverting the world inverse inertia gives the inertia itself, so the torque yields
            // the angular acceleration asked for, whatever the shape. MassProperties keeps every
            // axis above zero for this.
            const btMatrix3x3 inertia = body.getInvInertiaTensorWorld().inverse();
            body.applyTorque(inertia * f);
            break;
        }
        case ForceMode::Impulse:
            body.applyTorqueImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.setAngularVelocity(body.getAngularVelocity() + f * body.getAngularFactor());
            break;
    }
}

void PhysicsWorld::SleepBody(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) {
        rb.sleeping_ = true;
        return;
    }
    if (b->kinematic) return;
    // Cleared first, or the old motion would resume on waking.
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeBody(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) {
        rb.sleeping_ = false;
        return;
    }
    b->body->activate(true);
}

bool PhysicsWorld::BodySleeping(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.sleeping_;
    // A body merely waiting to fall asleep still counts as awake.
    return b->body->getActivationState() == ISLAND_SLEEPING;
}

Vector3 PhysicsWorld::BodyCenterOfMass(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.transform().position();
    // No com to undo here, and a pending move is not counted, unlike in BodyPosition.
    return FromBt(b->body->getCenterOfMassPosition());
}

}  // namespace engine
