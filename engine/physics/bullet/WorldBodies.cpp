#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/bullet/WorldImpl.h"

// Body records and their sync: a Rigidbody's Bullet body is (re)built from its settings and
// colliders, moves made from outside are taken in before a step, and poses are written back
// after it.

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::kLinearSleep;
using physics_detail::kMinMass;
using physics_detail::LayerBit;
using physics_detail::Pose;
using physics_detail::ToBt;

namespace {

// Per-second damping that shrinks a velocity by 1 / (1 + drag dt) over a step of dt.
btScalar DampingFor(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

int DepthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p != nullptr; p = p->parent())
        ++d;
    return d;
}

}  // namespace

// ---- component hooks -------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (impl_ == nullptr || rb.record_ != nullptr) return;
    auto record = std::make_unique<BodyRecord>();
    record->rb = &rb;
    record->index = impl_->bodies.size();
    record->kinematic = rb.isKinematic;
    rb.record_ = record.get();
    ++impl_->bodiesVersion;
    impl_->MarkBody(*record);
    impl_->bodies.push_back(std::move(record));
    // Colliders below it that were static, or carried by a body further up, move to it.
    for (Collider* c : rb.GetComponentsInChildren<Collider>()) {
        if (c->record_ != nullptr) impl_->MarkCollider(*c->record_, false);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    if (impl_ == nullptr || rb.record_ == nullptr) return;
    Impl& w = *impl_;
    ++w.bodiesVersion;
    BodyRecord* b = rb.record_;
    if (b->inWorld) {
        rb.velocity_ = FromBt(b->body->getLinearVelocity());
        rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
        rb.sleeping_ = b->body->getActivationState() == ISLAND_SLEEPING;
        w.WakeTouching(*b->body, true);
        w.world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    const std::vector<JointRecord*> linked = b->joints;
    for (JointRecord* j : linked) {
        w.WakeLinked(*j, b);
        w.DetachJoint(*j);
        w.MarkJoint(*j);
    }
    for (ColliderRecord* c : b->children) {
        c->body = nullptr;
        c->childIndex = -1;
        w.MarkCollider(*c, false);
    }
    for (ColliderRecord* c : b->triggers) {
        if (c->inWorld) {
            w.world.removeCollisionObject(c->object.get());
            c->inWorld = false;
        }
        c->body = nullptr;
        w.MarkCollider(*c, false);
    }
    b->children.clear();
    b->triggers.clear();
    b->rb = nullptr;
    rb.record_ = nullptr;
    // The step order outlives the step (render interpolates through it): drop the record now.
    std::erase(w.order, b);
    std::erase(w.wakeAfterStep, b);
    for (BodyRecord* o : w.order) {
        if (o->parentBody == b) o->parentBody = nullptr;
    }
    w.orderDirty = true;
    const std::size_t index = b->index;
    std::unique_ptr<BodyRecord> owned = TakeAt(w.bodies, index);
    w.retiredBodies.push_back(std::move(owned));
}

// ---- building --------------------------------------------------------------------------------

void PhysicsWorld::Impl::MarkBody(BodyRecord& b) {
    if (!b.queued) {
        b.queued = true;
        dirtyBodies.push_back(&b);
    }
}

// Mass properties of a body's compound from its children's volumes: the centre-of-mass
// frame (along the principal axes) and the diagonal inertia there.
void PhysicsWorld::Impl::MassProperties(BodyRecord& b) {
    const btScalar mass = b.mass;
    if (b.children.empty()) {
        b.com.setIdentity();
        b.inertia = btVector3(1, 1, 1) * mass;
        return;
    }
    std::vector<btScalar> volumes(b.children.size());
    btScalar total = 0;
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        volumes[i] = VolumeOf(*b.children[i]);
        total += volumes[i];
    }
    btVector3 centre(0, 0, 0);
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        centre += b.children[i]->local.getOrigin() * (volumes[i] / total);
    }
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        const ColliderRecord& c = *b.children[i];
        const btScalar m = mass * volumes[i] / total;
        const btVector3 own = InertiaOf(c, m);
        const btMatrix3x3& r = c.local.getBasis();
        btMatrix3x3 diag(own.x(), 0, 0, 0, own.y(), 0, 0, 0, own.z());
        tensor += r * diag * r.transpose();
        const btVector3 d = c.local.getOrigin() - centre;
        const btScalar d2 = d.length2();
        tensor += btMatrix3x3(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              d2 - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              d2 - d.z() * d.z()) *
                  m;
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    tensor.diagonalize(axes, btScalar(1e-6), 32);
    const btScalar floor = mass * btScalar(1e-6);
    b.inertia = btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor),
                          std::max(tensor[2][2], floor));
    b.com = btTransform(axes, centre);
}

void PhysicsWorld::Impl::ApplyMotion(BodyRecord& b, bool force) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        const float dt = Time::fixedDeltaTime();
        body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
    }
    if (force || rb.rollingResistance != b.rollingResistance) {
        b.rollingResistance = rb.rollingResistance;
        // Bullet resists a roll with a torque of (this rolling friction x the other side's
        // friction + the other way round) x the contact force: a lever in metres.
        body.setRollingFriction(std::max(rb.rollingResistance, 0.0f) / physics_detail::kFriction);
    }
    if (force || rb.useGravity != b.useGravity) {
        b.useGravity = rb.useGravity;
        if (rb.useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(gravity);
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }
    if (force || rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        using C = RigidbodyConstraints;
        const auto on = [&](C f) { return HasFlags(rb.constraints, f) ? 0.0f : 1.0f; };
        const btVector3 linear(on(C::FreezePositionX), on(C::FreezePositionY),
                               on(C::FreezePositionZ));
        const btVector3 angular(on(C::FreezeRotationX), on(C::FreezeRotationY),
                                on(C::FreezeRotationZ));
        body.setLinearFactor(linear);
        body.setAngularFactor(angular);
        body.setLinearVelocity(body.getLinearVelocity() * linear);
        body.setAngularVelocity(body.getAngularVelocity() * angular);
    }
    const int layer = rb.gameObject().layer();
    if (force || layer != b.layer) {
        b.layer = layer;
        body.setUserIndex2(layer);
        if (!force && b.inWorld) DropPairs(&body);
    }
    int layers = LayerBit(b.layer);
    for (const ColliderRecord* c : b.children)
        layers |= LayerBit(c->layer);
    b.childLayers = layers;
}

void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
    b.queued = false;
    Rigidbody& rb = *b.rb;
    if (b.body == nullptr) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(physics_detail::kBodyObject);
    }
    btRigidBody& body = *b.body;
    btVector3 linear = body.getLinearVelocity();
    btVector3 angular = body.getAngularVelocity();
    bool asleep = body.getActivationState() == ISLAND_SLEEPING;
    if (!b.everInWorld) {
        linear = ToBt(rb.velocity_);
        angular = ToBt(rb.angularVelocity_);
        asleep = rb.sleeping_;
    }
    if (b.inWorld) {
        // What rests on it and still touches the new shape wakes with it in the step, as Bullet
        // has it; what the new shape no longer holds up is woken after that step.
        WakeTouching(body, false);
        world.removeRigidBody(&body);
        b.inWorld = false;
    }
    const bool wasKinematic = b.kinematic;
    b.kinematic = rb.isKinematic;
    b.mass = std::max(rb.mass, kMinMass);
    if (b.everInWorld && wasKinematic && !b.kinematic) {
        linear.setZero();
        angular.setZero();
    }

    const Transform& t = rb.transform();
    const btTransform objectPose = ObjectPose(t);
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderRecord& c = *b.children[i];
        c.local = objectPose.inverseTimes(ShapeFrame(c));
        c.childIndex = static_cast<int>(i);
    }
    MassProperties(b);
    // The angular threshold matches the linear one in energy: a rolling ball falls asleep
    // at the same speed whatever its size.
    const btScalar gyration =
        std::sqrt(std::max({b.inertia.x(), b.inertia.y(), b.inertia.z()}) / b.mass);
    body.setSleepingThresholds(kLinearSleep,
                               std::clamp(kLinearSleep / std::max(gyration, btScalar(1e-3f)),
                                          btScalar(0.05f), btScalar(2.0f)));
    b.compound.reset();
    if (!b.children.empty()) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
        const btTransform toBody = b.com.inverse();
        for (ColliderRecord* c : b.children)
            b.compound->addChildShape(toBody * c->local, c->shape());
        body.setCollisionShape(b.compound.get());
    } else {
        body.setCollisionShape(&b.empty);
    }
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setMassProps(0, btVector3(0, 0, 0));
    } else {
        body.setMassProps(b.mass, b.inertia);
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    const btTransform pose = objectPose * b.com;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setCenterOfMassTransform(pose);
    world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    orderDirty = true;
    ApplyMotion(b, true);
    if (b.kinematic) {
        // A kinematic body that stays put falls asleep as a dynamic one does (and stops waking
        // what it touches every step); SyncBodies wakes it when it is moved.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setLinearVelocity(linear * body.getLinearFactor());
        body.setAngularVelocity(angular * body.getAngularFactor());
        body.forceActivationState(ACTIVE_TAG);
        // A body that just joined asleep stays asleep; any change of its shape wakes it.
        if (asleep && !b.everInWorld) {
            body.forceActivationState(ISLAND_SLEEPING);
        } else {
            body.activate(true);
        }
    }
    b.everInWorld = true;
    b.seenPos = t.position();
    b.seenRot = t.rotation();
    b.placedPos = b.seenPos;
    b.placedRot = b.seenRot;
    b.prevPos = b.currPos = b.seenPos;
    b.prevRot = b.currRot = b.seenRot;
    for (ColliderRecord* c : b.triggers) {
        c->local = objectPose.inverseTimes(ShapeFrame(*c));
        c->object->setWorldTransform(objectPose * c->local);
    }
    for (JointRecord* j : b.joints)
        MarkJoint(*j);
}

// ---- before and after the step ---------------------------------------------------------------

void PhysicsWorld::Impl::DetectBodyChanges() {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.queued) continue;
        if (std::max(b.rb->mass, kMinMass) != b.mass || b.rb->isKinematic != b.kinematic) {
            MarkBody(b);
        } else if (b.inWorld) {
            ApplyMotion(b, false);
        }
    }
}

// Takes in moves made from outside: a kinematic body goes where its transform (or its
// MovePosition) says, and is woken, when that differs from where it was put last; a dynamic body
// is placed anew only when its transform was moved or a move is pending.
void PhysicsWorld::Impl::SyncBodies(bool consumeMoves, bool transformsMoved) {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.inWorld) continue;
        const Transform& t = b.rb->transform();
        if (!b.kinematic && !b.hasMovePos && !b.hasMoveRot && (!transformsMoved || !Moved(t))) {
            continue;
        }
        btRigidBody& body = *b.body;
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (b.kinematic) {
            const Vector3 tp = b.hasMovePos ? b.movePos : p;
            const Quaternion tq = b.hasMoveRot ? b.moveRot : q;
            if (!(tp == b.placedPos) || !(tq == b.placedRot)) {
                // Awake, it moves what it touches and wakes it (Bullet's islands).
                body.setWorldTransform(Pose(tp, tq) * b.com);
                body.activate(true);
                b.placedPos = tp;
                b.placedRot = tq;
            }
            if (consumeMoves) {
                b.writeMove = b.hasMovePos || b.hasMoveRot;
                b.hasMovePos = b.hasMoveRot = false;
            }
            continue;
        }
        const bool moved = !(p == b.seenPos) || !(q == b.seenRot);
        if (!moved && !b.hasMovePos && !b.hasMoveRot) continue;
        const Vector3 tp = b.hasMovePos ? b.movePos : p;
        const Quaternion tq = b.hasMoveRot ? b.moveRot : q;
        disturbed = true;
        const btTransform pose = Pose(tp, tq) * b.com;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
        world.updateSingleAabb(&body);
        b.prevPos = b.currPos = tp;
        b.prevRot = b.currRot = tq;
        b.writeMove = b.hasMovePos || b.hasMoveRot;
        b.hasMovePos = b.hasMoveRot = false;
        b.seenPos = p;
        b.seenRot = q;
    }
}

void PhysicsWorld::Impl::SortBodies() {
    if (!orderDirty && orderStamp == Transform::hierarchyStamp()) return;
    orderDirty = false;
    orderStamp = Transform::hierarchyStamp();
    order.clear();
    for (auto& bp : bodies) {
        if (!bp->inWorld) continue;
        bp->depth = DepthOf(bp->rb->transform());
        order.push_back(bp.get());
    }
    std::sort(order.begin(), order.end(), [](const BodyRecord* x, const BodyRecord* y) {
        return x->depth != y->depth ? x->depth < y->depth : x->index < y->index;
    });
    for (BodyRecord* b : order) {
        b->parentBody = nullptr;
        if (b->depth == 0) continue;
        for (const Transform* p = b->rb->transform().parent(); p != nullptr; p = p->parent()) {
            const Rigidbody* above = p->gameObject().GetComponent<Rigidbody>();
            if (above != nullptr && above->record_ != nullptr && above->record_->inWorld) {
                b->parentBody = above->record_;
                break;
            }
        }
    }
}

// Writes the stepped poses to the transforms, parents before children, and moves the triggers
// that bodies carry along with them.
void PhysicsWorld::Impl::WriteBack() {
    SortBodies();
    const std::uint64_t stampBefore = Transform::changeStamp();
    interpolating = 0;
    for (BodyRecord* bp : order) {
        BodyRecord& b = *bp;
        Transform& t = b.rb->transform();
        if (b.kinematic) {
            if (b.writeMove) {
                const btTransform w = b.body->getWorldTransform() * b.com.inverse();
                t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
                b.writeMove = false;
            }
            continue;
        }
        b.writeMove = false;
        if (b.rb->interpolation != RigidbodyInterpolation::None) ++interpolating;
        if (!b.activeBeforeStep && !b.body->isActive()) continue;
        const btTransform w = b.body->getWorldTransform() * b.com.inverse();
        b.prevPos = b.currPos;
        b.prevRot = b.currRot;
        b.currPos = FromBt(w.getOrigin());
        b.currRot = FromBt(w.getRotation()).Normalized();
        t.SetPositionAndRotation(b.currPos, b.currRot);
    }
    // A written parent moves its children's bodies too; with nothing written every pose seen
    // before the step still holds.
    if (Transform::changeStamp() != stampBefore) {
        for (BodyRecord* bp : order) {
            bp->seenPos = bp->rb->transform().position();
            bp->seenRot = bp->rb->transform().rotation();
        }
    }
    for (auto& cp : colliders) {
        if (cp->inWorld && cp->body != nullptr) FollowBody(*cp);
    }
}

// The body's record with its settings applied, or null when it is not in the world.
BodyRecord* PhysicsWorld::Impl::Live(Rigidbody& rb) {
    if (rb.record_ == nullptr) return nullptr;
    Flush();
    BodyRecord* b = rb.record_;
    if (b == nullptr || !b->inWorld) return nullptr;
    if (std::max(rb.mass, kMinMass) != b->mass || rb.isKinematic != b->kinematic) {
        MarkBody(*b);
        Flush();
    } else {
        ApplyMotion(*b, false);
    }
    return b;
}

}  // namespace engine
