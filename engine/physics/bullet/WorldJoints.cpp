#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/Joint.h"
#include "engine/physics/bullet/WorldImpl.h"

// Joints: a hinge is a Bullet constraint between the two bodies (or a body and the world); a
// spring is a force applied before each step, and it keeps a pair at rest asleep.

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::kLinearSleep;
using physics_detail::Pose;
using physics_detail::ToBt;

namespace {

// Awake and faster than it may be to fall asleep.
bool Moving(const btRigidBody& r) {
    const btScalar lin = r.getLinearSleepingThreshold();
    const btScalar ang = r.getAngularSleepingThreshold();
    return r.isActive() && (r.getLinearVelocity().length2() > lin * lin ||
                            r.getAngularVelocity().length2() > ang * ang);
}

}  // namespace

// ---- component hooks -------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint& joint) {
    if (impl_ == nullptr || joint.record_ != nullptr) return;
    auto record = std::make_unique<JointRecord>();
    record->joint = &joint;
    record->index = impl_->joints.size();
    joint.record_ = record.get();
    impl_->MarkJoint(*record);
    impl_->joints.push_back(std::move(record));
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (impl_ == nullptr || joint.record_ == nullptr) return;
    Impl& w = *impl_;
    JointRecord* j = joint.record_;
    w.WakeLinked(*j, nullptr);
    w.DetachJoint(*j);
    j->joint = nullptr;
    joint.record_ = nullptr;
    const std::size_t index = j->index;
    std::unique_ptr<JointRecord> owned = TakeAt(w.joints, index);
    w.retiredJoints.push_back(std::move(owned));
}

// ---- linking ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::MarkJoint(JointRecord& j) {
    j.dirty = true;
    if (!j.queued) {
        j.queued = true;
        dirtyJoints.push_back(&j);
    }
}

void PhysicsWorld::Impl::DetachJoint(JointRecord& j) {
    if (j.constraint != nullptr) {
        world.removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    if (j.unlinkedPair) {
        const btCollisionObject* x = j.a != nullptr ? j.a->body.get() : nullptr;
        const btCollisionObject* y = j.b != nullptr ? j.b->body.get() : nullptr;
        for (auto it = unlinked.begin(); it != unlinked.end(); ++it) {
            if (it->first == x && it->second == y) {
                unlinked.erase(it);
                break;
            }
        }
        j.unlinkedPair = false;
    }
    for (BodyRecord* b : {j.a, j.b}) {
        if (b == nullptr) continue;
        b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
    }
    j.a = j.b = nullptr;
    j.linked = false;
}

// Wakes the bodies the joint links, but gone, that sleep: a body asleep on a joint stays where
// the joint held it until something wakes it (Bullet's islands do not see the joint go).
void PhysicsWorld::Impl::WakeLinked(const JointRecord& j, const BodyRecord* gone) {
    for (BodyRecord* b : {j.a, j.b}) {
        if (b == nullptr || b == gone || !b->inWorld || b->kinematic || b->body->isActive()) {
            continue;
        }
        b->body->activate(true);
        disturbed = true;
    }
}

// Anchor of a body's object (local, scaled with it) in the body's centre-of-mass frame.
btVector3 PhysicsWorld::Impl::AnchorInBody(const BodyRecord& b, Vector3 anchor) {
    const Vector3 scaled = Vector3::Scale(anchor, b.rb->transform().lossyScale());
    return b.com.invXform(ToBt(scaled));
}

void PhysicsWorld::Impl::RebuildJoint(JointRecord& j) {
    j.queued = false;
    j.dirty = false;
    DetachJoint(j);
    Joint& joint = *j.joint;
    // The connected anchor is worked out when the link is first made or its ends change,
    // not each time a body is rebuilt (a change of shape or of the kinematic flag).
    const bool reconfigure = joint.autoConfigureConnectedAnchor &&
                             (!j.configured || !(j.connected == joint.connectedBody) ||
                              !(j.anchor == joint.anchor) || !j.autoConfigure);
    j.ownBody = joint.GetComponent<Rigidbody>();
    j.connected = joint.connectedBody;
    j.anchor = joint.anchor;
    j.autoConfigure = joint.autoConfigureConnectedAnchor;
    j.enableCollision = joint.enableCollision;
    j.link = joint.DescribeLink();
    BodyRecord* a = j.ownBody != nullptr ? j.ownBody->record_ : nullptr;
    Rigidbody* other = joint.connectedBody.get();
    BodyRecord* b = other != nullptr ? other->record_ : nullptr;
    if (a == nullptr || !a->inWorld || (other != nullptr && (b == nullptr || !b->inWorld)) ||
        a == b) {
        j.connectedAnchor = joint.connectedAnchor;
        return;
    }
    const Vector3 worldAnchor = joint.transform().TransformPoint(joint.anchor);
    if (reconfigure) {
        joint.connectedAnchor =
            other != nullptr ? other->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
        j.configured = true;
    }
    j.connectedAnchor = joint.connectedAnchor;
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    if (b != nullptr) b->joints.push_back(&j);
    j.linked = true;
    if (j.link.kind == JointLink::Kind::Hinge) {
        const Vector3 axis = j.link.axis.Normalized();
        const Vector3 axisWorld =
            joint.transform().TransformDirection(axis == Vector3::Zero() ? Vector3::Right() : axis);
        const btVector3 axisInA =
            a->body->getWorldTransform().getBasis().transpose() * ToBt(axisWorld);
        const btVector3 pivotInA = AnchorInBody(*a, j.anchor);
        btRigidBody& bodyB = b != nullptr ? *b->body : btTypedConstraint::getFixedBody();
        const btVector3 pivotInB =
            b != nullptr ? AnchorInBody(*b, j.connectedAnchor) : ToBt(j.connectedAnchor);
        const btVector3 axisInB =
            b != nullptr ? b->body->getWorldTransform().getBasis().transpose() * ToBt(axisWorld)
                         : ToBt(axisWorld);
        j.constraint = std::make_unique<btHingeConstraint>(*a->body, bodyB, pivotInA, pivotInB,
                                                           axisInA, axisInB);
        world.addConstraint(j.constraint.get(), !j.enableCollision);
    } else if (!j.enableCollision && b != nullptr) {
        unlinked.emplace_back(a->body.get(), b->body.get());
        j.unlinkedPair = true;
        if (a->body->getBroadphaseHandle() != nullptr &&
            b->body->getBroadphaseHandle() != nullptr) {
            world.getPairCache()->removeOverlappingPair(
                a->body->getBroadphaseHandle(), b->body->getBroadphaseHandle(), &dispatcher);
        }
    }
    a->body->activate(true);
    if (b != nullptr) b->body->activate(true);
}

// A link whose ends, anchors or hinge axis changed is made again. The body on a joint's own
// object can only be another one after some body joined or left the world.
void PhysicsWorld::Impl::DetectJointChanges() {
    const bool bodiesChanged = jointBodies != bodiesVersion;
    jointBodies = bodiesVersion;
    for (auto& jp : joints) {
        JointRecord& j = *jp;
        if (j.queued) continue;
        const Joint& joint = *j.joint;
        bool changed = (bodiesChanged && joint.GetComponent<Rigidbody>() != j.ownBody) ||
                       !(joint.connectedBody == j.connected) || !(joint.anchor == j.anchor) ||
                       joint.autoConfigureConnectedAnchor != j.autoConfigure ||
                       joint.enableCollision != j.enableCollision ||
                       (!j.autoConfigure && !(joint.connectedAnchor == j.connectedAnchor));
        if (j.link.kind == JointLink::Kind::Hinge) {
            changed = changed || !(joint.DescribeLink().axis == j.link.axis);
        }
        // A link waiting for a body that has now joined the world.
        if (!j.linked && j.ownBody != nullptr && j.ownBody->record_ != nullptr) {
            Rigidbody* other = joint.connectedBody.get();
            changed = changed || other == nullptr || other->record_ != nullptr;
        }
        if (changed) MarkJoint(j);
    }
}

// ---- before the step -------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplySprings(float dt) {
    for (auto& jp : joints) {
        JointRecord& j = *jp;
        if (!j.linked || j.link.kind != JointLink::Kind::Spring || j.a == nullptr) continue;
        const JointLink spring = j.joint->DescribeLink();
        btRigidBody& a = *j.a->body;
        btRigidBody* b = j.b != nullptr ? j.b->body.get() : nullptr;
        if (!(spring == j.springSettings)) {
            j.springSettings = spring;
            a.activate(true);
            if (b != nullptr) b->activate(true);
        }
        // Two ends at rest stay at rest: a spring that only holds a weight must not keep
        // waking them, or neither would ever sleep.
        if (!a.isActive() && (b == nullptr || !b->isActive())) continue;
        const btVector3 pa = a.getWorldTransform() * AnchorInBody(*j.a, j.anchor);
        const btVector3 pb = b != nullptr
                                 ? b->getWorldTransform() * AnchorInBody(*j.b, j.connectedAnchor)
                                 : ToBt(j.connectedAnchor);
        const btScalar invA = a.getInvMass();
        const btScalar invB = b != nullptr ? b->getInvMass() : btScalar(0);
        if (invA + invB <= btScalar(0)) continue;
        const btScalar reduced = 1.0f / (invA + invB);
        const btScalar k = std::min(std::max(spring.spring, 0.0f), reduced / (dt * dt));
        const btScalar c = std::min(std::max(spring.damper, 0.0f), reduced / dt);
        const btVector3 ra = pa - a.getCenterOfMassPosition();
        const btVector3 va = a.getLinearVelocity() + a.getAngularVelocity().cross(ra);
        btVector3 vb(0, 0, 0);
        btVector3 rbOff(0, 0, 0);
        if (b != nullptr) {
            rbOff = pb - b->getCenterOfMassPosition();
            vb = b->getLinearVelocity() + b->getAngularVelocity().cross(rbOff);
        }
        const btVector3 d = pb - pa;
        const btVector3 relative = vb - va;
        const float lo = std::max(spring.minDistance, 0.0f);
        const float hi = std::max(spring.maxDistance, lo);
        btVector3 force(0, 0, 0);
        if (hi <= 1e-6f) {
            if (d.length() > spring.tolerance) force = d * k + relative * c;
        } else {
            const btScalar len = d.length();
            if (len <= btScalar(1e-6f)) continue;
            const btVector3 dir = d / len;
            btScalar stretch = 0;
            if (len > hi) stretch = len - hi;
            if (len < lo) stretch = len - lo;
            if (std::fabs(stretch) <= spring.tolerance) continue;
            force = dir * (k * stretch + c * relative.dot(dir));
        }
        // A sleeping end is woken by a pull that matters from an end that moves; one that
        // is settling too would only keep the pair waking each other up.
        const btScalar kick = force.length() * dt;
        if (!a.isActive() && b != nullptr && kick * invA > kLinearSleep * 0.1f && Moving(*b)) {
            a.activate(true);
        }
        a.applyForce(force, ra);
        if (b != nullptr) {
            if (!b->isActive() && kick * invB > kLinearSleep * 0.1f && Moving(a)) {
                b->activate(true);
            }
            b->applyForce(-force, rbOff);
        }
    }
}

}  // namespace engine
