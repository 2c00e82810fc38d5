#include "engine/physics/PhysicsWorld.h"

#include <cassert>

#include "engine/content/ProjectSettings.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/bullet/SandContactAlgorithm.h"
#include "engine/physics/bullet/WorldImpl.h"

// The world's construction, its fixed step and the checks that take in what changed between
// steps. The concerns of the step live beside it in engine/physics/bullet/ (see WorldImpl.h).

namespace engine {

using physics_detail::BodyOfObject;
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

PhysicsWorld* g_current = nullptr;

}  // namespace

PhysicsWorld::Impl::Impl() {
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(gravity);
    gContactAddedCallback = &physics_detail::OnContactAdded;
    physics_detail::SandContactAlgorithm::Install(dispatcher, config, true);
    // Two spheres meet through Bullet's general convex pair test, which keeps its contacts from
    // step to step while they stay within reach; its sphere-sphere test makes a new one each
    // step and none at the first gap, so a pile of balls jostles on for many seconds.
    dispatcher.registerCollisionCreateFunc(
        SPHERE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
        config.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE,
                                               CONVEX_HULL_SHAPE_PROXYTYPE));
    ReadMatrix();
    candidates.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    gContactAddedCallback = nullptr;
    for (auto& j : joints) {
        if (j->constraint != nullptr) world.removeConstraint(j->constraint.get());
        if (j->joint != nullptr) j->joint->record_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->inWorld) world.removeCollisionObject(c->object.get());
        if (c->collider != nullptr) c->collider->record_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        if (b->rb != nullptr) b->rb->record_ = nullptr;
    }
    joints.clear();
    colliders.clear();
    bodies.clear();
}

// ---- the collision matrix and the pair filter -------------------------------------------------

void PhysicsWorld::Impl::ReadMatrix() {
    matrixVersion = ProjectSettings::layerMatrixVersion();
    for (int a = 0; a < LayerMask::kLayerCount; ++a) {
        std::uint32_t bits = 0;
        for (int b = 0; b < LayerMask::kLayerCount; ++b) {
            if (ProjectSettings::LayersCollide(a, b)) bits |= 1u << b;
        }
        matrix[static_cast<std::size_t>(a)] = bits;
    }
}

bool PhysicsWorld::Impl::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    if (a->getUserIndex() == physics_detail::kUntagged ||
        b->getUserIndex() == physics_detail::kUntagged) {
        return false;
    }
    if (a->isStaticObject() && b->isStaticObject()) return false;
    const BodyRecord* ba = BodyOfObject(a);
    const BodyRecord* bb = BodyOfObject(b);
    if (ba == nullptr && bb == nullptr) return false;
    if (ba == bb) return false;
    const int la = a->getUserIndex2();
    const int lb = b->getUserIndex2();
    if (la >= 0 && la < LayerMask::kLayerCount && lb >= 0 && lb < LayerMask::kLayerCount &&
        (matrix[static_cast<std::size_t>(la)] & (1u << lb)) == 0) {
        return false;
    }
    for (const auto& [x, y] : unlinked) {
        if ((x == a && y == b) || (x == b && y == a)) return false;
    }
    return true;
}

// The object's pairs are found again through the filter, so that pairs it now rejects end (a
// pair's contacts alone would only be rebuilt).
void PhysicsWorld::Impl::DropPairs(btCollisionObject* o) {
    if (o->getBroadphaseHandle() == nullptr) return;
    disturbed = true;
    world.refreshBroadphaseProxy(o);
}

// ---- taking in changes ------------------------------------------------------------------------

void PhysicsWorld::Impl::Flush() {
    if (dirtyColliders.empty() && dirtyBodies.empty() && dirtyJoints.empty() &&
        retiredColliders.empty() && retiredBodies.empty() && retiredJoints.empty() &&
        retiredShapes.empty() && retiredMeshes.empty()) {
        return;
    }
    disturbed = true;
    for (std::size_t i = 0; i < dirtyColliders.size(); ++i) {
        ColliderRecord& r = *dirtyColliders[i];
        r.queued = false;
        if (r.collider == nullptr) continue;
        if (r.shapeDirty) BuildShape(r);
        if (r.placeDirty) Place(r);
    }
    dirtyColliders.clear();
    for (std::size_t i = 0; i < dirtyBodies.size(); ++i) {
        BodyRecord& b = *dirtyBodies[i];
        if (b.rb == nullptr) continue;
        RebuildBody(b);
    }
    dirtyBodies.clear();
    retiredColliders.clear();
    retiredBodies.clear();
    retiredShapes.clear();
    retiredMeshes.clear();
    for (std::size_t i = 0; i < dirtyJoints.size(); ++i) {
        JointRecord& j = *dirtyJoints[i];
        if (j.joint == nullptr) continue;
        RebuildJoint(j);
    }
    dirtyJoints.clear();
    retiredJoints.clear();
}

bool PhysicsWorld::Impl::TransformsUnchanged() const {
    return transformsSeen && transformStamp == Transform::changeStamp();
}

void PhysicsWorld::Impl::NoteTransformsSeen() {
    transformStamp = Transform::changeStamp();
    transformsSeen = true;
}

// The fields of components are plain values, compared with what was applied; the collision
// matrix and the transforms carry versions, so they are read only after they changed.
void PhysicsWorld::Impl::DetectChanges() {
    if (matrixVersion != ProjectSettings::layerMatrixVersion()) {
        const std::array<std::uint32_t, LayerMask::kLayerCount> before = matrix;
        ReadMatrix();
        if (before != matrix) {
            for (auto& c : colliders) {
                if (c->inWorld) DropPairs(c->object.get());
            }
            // A body asleep on something the matrix now keeps apart from it must fall.
            for (auto& b : bodies) {
                if (!b->inWorld) continue;
                DropPairs(b->body.get());
                if (!b->kinematic) b->body->activate(true);
            }
        }
    }
    DetectBodyChanges();
    DetectColliderChanges(!TransformsUnchanged());
    DetectJointChanges();
}

// Whether a step now would be quiet (see WorldImpl.h), given whether any body is awake. Static
// triggers never sleep; one that overlaps nothing awake only reaches the narrow phase through a
// pair, and a pair with nothing awake on either side is not tested.
bool PhysicsWorld::Impl::Quiet(bool bodyAwake) const {
    if (bodyAwake || disturbed) return false;
    bool staticTriggerAwake = false;
    for (const auto& c : colliders) {
        if (!c->inWorld || !c->object->isActive()) continue;
        if (c->body != nullptr || !c->trigger) return false;
        staticTriggerAwake = true;
    }
    if (!staticTriggerAwake) return true;
    const btBroadphasePairArray& pairs =
        const_cast<btDiscreteDynamicsWorld&>(world).getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (a->isActive() || b->isActive()) return false;
    }
    return true;
}

void PhysicsWorld::Impl::Step(float dt) {
    const bool moved = !TransformsUnchanged();
    DetectChanges();
    Flush();
    SyncBodies(true, moved);
    SyncColliders(moved);
    NoteTransformsSeen();
    ApplySprings(dt);
    bool bodyAwake = false;
    for (auto& bp : bodies) {
        if (!bp->inWorld) continue;
        bp->preStepVelocity = bp->body->getLinearVelocity();
        bp->activeBeforeStep = bp->body->isActive();
        bodyAwake = bodyAwake || bp->activeBeforeStep;
    }
    SleepTriggersWithBodies();
    if (skipQuiet && Quiet(bodyAwake)) {
        // Poses, contacts and events stay as the last step left them.
        if (quietSteps >= 2) return;
        ++quietSteps;
    } else {
        quietSteps = 0;
    }
    disturbed = false;
    ++simulated;
    world.stepSimulation(dt, 0, dt);
    WriteBack();
    // What the step wrote is what the records now hold.
    NoteTransformsSeen();
    CollectEvents();
    if (!wakeAfterStep.empty()) WakeLeftAsleep();
}

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    assert(g_current == nullptr && "one physics world at a time");
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    impl_.reset();
    if (g_current == this) g_current = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return g_current;
}

void PhysicsWorld::Shutdown() {
    impl_.reset();
    if (g_current == this) g_current = nullptr;
}

void PhysicsWorld::FixedStep(float dt) {
    if (impl_ == nullptr || !(dt > 0.0f)) return;
    impl_->Step(dt);
    impl_->DeliverEvents();
}

Vector3 PhysicsWorld::gravity() const {
    return impl_ != nullptr ? FromBt(impl_->gravity) : Vector3(0.0f, -9.81f, 0.0f);
}

void PhysicsWorld::SetGravity(Vector3 g) {
    if (impl_ == nullptr) return;
    impl_->gravity = ToBt(g);
    impl_->world.setGravity(impl_->gravity);
    for (auto& b : impl_->bodies) {
        if (b->inWorld && b->useGravity) b->body->setGravity(impl_->gravity);
        if (b->inWorld) b->body->activate(true);
    }
}

void PhysicsWorld::Flush() {
    if (impl_ != nullptr) impl_->Flush();
}

void PhysicsWorld::SkipQuietSteps(bool skip) {
    if (impl_ == nullptr) return;
    impl_->skipQuiet = skip;
    impl_->quietSteps = 0;
}

std::uint64_t PhysicsWorld::simulatedSteps() const {
    return impl_ != nullptr ? impl_->simulated : 0;
}

void PhysicsWorld::UseOwnSandContacts(bool own) {
    if (impl_ == nullptr) return;
    impl_->disturbed = true;
    impl_->ownSandRays = own;
    physics_detail::SandContactAlgorithm::Install(impl_->dispatcher, impl_->config, own);
    // Pairs keep the algorithm they were given when they met; they meet again.
    btOverlappingPairCache* pairs = impl_->world.getPairCache();
    btBroadphasePairArray& all = pairs->getOverlappingPairArray();
    for (int i = 0; i < all.size(); ++i)
        pairs->cleanOverlappingPair(all[i], &impl_->dispatcher);
}

void PhysicsWorld::SyncTransforms() {
    if (impl_ == nullptr) return;
    const bool moved = !impl_->TransformsUnchanged();
    impl_->DetectChanges();
    impl_->Flush();
    impl_->SyncBodies(false, moved);
    impl_->SyncColliders(moved);
    impl_->NoteTransformsSeen();
}

}  // namespace engine
