#include <algorithm>
#include <cassert>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/bullet/WorldImpl.h"
#include "engine/render/Mesh.h"

// Collider shapes and where they live: a shape is built from the collider's own description,
// then placed either in its body's compound or, for static colliders and triggers, as a
// collision object of its own; static ones follow their transforms, and a mesh that changed
// wakes what lies on it.

namespace engine {

using physics_detail::Abs;
using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::MeshShape;
using physics_detail::Pose;
using physics_detail::ToBt;

namespace {

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    constexpr btScalar kEps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    const btQuaternion qa = a.getRotation();
    const btQuaternion qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kEps;
}

}  // namespace

namespace physics_detail {

std::size_t ChainHash(const Transform& t) {
    // 64-bit FNV even where size_t is 32 bits (the browser build).
    std::uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t.parent(); p != nullptr; p = p->parent()) {
        h ^= reinterpret_cast<std::uintptr_t>(p);
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

}  // namespace physics_detail

// ---- component hooks -------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (impl_ == nullptr || c.record_ != nullptr) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &c;
    record->id = c.GetInstanceID();
    record->index = impl_->colliders.size();
    c.record_ = record.get();
    impl_->MarkCollider(*record, true);
    impl_->colliders.push_back(std::move(record));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (impl_ == nullptr || c.record_ == nullptr) return;
    Impl& w = *impl_;
    ColliderRecord* r = c.record_;
    w.Detach(*r);
    w.ForgetPairs(r->id);
    r->collider = nullptr;
    c.record_ = nullptr;
    const std::size_t index = r->index;
    std::unique_ptr<ColliderRecord> owned = TakeAt(w.colliders, index);
    // A compound may still point at the shape until the next flush rebuilds it.
    w.retiredColliders.push_back(std::move(owned));
}

void PhysicsWorld::MeshChanged(Collider& collider, const Bounds* region) {
    if (impl_ == nullptr || collider.record_ == nullptr) return;
    Impl& w = *impl_;
    ColliderRecord& r = *collider.record_;
    const Mesh* mesh = collider.DescribeShape().mesh;
    if (r.shapeDirty || r.mesh == nullptr || mesh == nullptr || r.params.mesh != mesh) {
        w.MarkCollider(r, true);
        return;
    }
    const MeshShape::Change change = r.mesh->Refresh(*mesh, region);
    if (!change.any) return;
    if (change.rebuilt) {
        w.MarkCollider(r, false);
        w.Flush();
        return;
    }
    // The mesh-local box of what moved, into the world, wakes what lies over it and drops the
    // contacts there, which describe the old surface.
    const Matrix4x4 toWorld = collider.transform().localToWorldMatrix();
    const Vector3 lo = change.region.min();
    const Vector3 hi = change.region.max();
    Bounds box(toWorld.MultiplyPoint3x4(lo), Vector3::Zero());
    for (int i = 1; i < 8; ++i) {
        box.Encapsulate(toWorld.MultiplyPoint3x4(
            {(i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y, (i & 4) != 0 ? hi.z : lo.z}));
    }
    const Vector3 margin(0.05f, 0.05f, 0.05f);
    const btCollisionObject* sand =
        r.inWorld ? r.object.get() : (r.body != nullptr ? r.body->body.get() : nullptr);
    w.WakeBox(ToBt(box.min() - margin), ToBt(box.max() + margin), sand);
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) {
    if (impl_ == nullptr) return nullptr;
    impl_->Flush();
    const ColliderRecord* r = c.record_;
    return r != nullptr && r->body != nullptr ? r->body->rb : nullptr;
}

Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
    Bounds out(c.transform().position(), Vector3::Zero());
    if (impl_ == nullptr) return out;
    impl_->Flush();
    const ColliderRecord* r = c.record_;
    if (r == nullptr || r->shape() == nullptr) return out;
    btVector3 lo, hi;
    if (r->inWorld) {
        r->shape()->getAabb(r->object->getWorldTransform(), lo, hi);
    } else if (r->body != nullptr && r->body->inWorld && r->childIndex >= 0) {
        const BodyRecord& b = *r->body;
        r->shape()->getAabb(
            b.body->getWorldTransform() * b.compound->getChildTransform(r->childIndex), lo, hi);
    } else {
        return out;
    }
    out.SetMinMax(FromBt(lo), FromBt(hi));
    return out;
}

// ---- building --------------------------------------------------------------------------------

btTransform PhysicsWorld::Impl::ObjectPose(const Transform& t) {
    return Pose(t.position(), t.rotation());
}

// The shape's frame in the world: the collider's pose with the scaled centre (and, for a
// mesh, the shape's own origin) applied.
btTransform PhysicsWorld::Impl::ShapeFrame(const ColliderRecord& r) {
    const Transform& t = r.collider->transform();
    const Vector3 s = t.lossyScale();
    Vector3 offset = Vector3::Scale(r.params.center, s);
    if (r.mesh != nullptr) offset += Vector3::Scale(r.mesh->origin(), s);
    const Quaternion q = t.rotation();
    return Pose(t.position() + q * offset, q);
}

btScalar PhysicsWorld::Impl::VolumeOf(const ColliderRecord& r) {
    btVector3 lo, hi;
    switch (r.params.kind) {
        case ColliderShape::Kind::Sphere: {
            const btScalar rad = static_cast<const btSphereShape&>(*r.convex).getRadius();
            return 4.0f / 3.0f * SIMD_PI * rad * rad * rad;
        }
        case ColliderShape::Kind::Capsule: {
            const auto& c = static_cast<const btCapsuleShape&>(*r.convex);
            const btScalar rad = c.getRadius();
            return SIMD_PI * rad * rad * (2.0f * c.getHalfHeight() + 4.0f / 3.0f * rad);
        }
        default:
            r.shape()->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 e = hi - lo;
            return std::max(e.x() * e.y() * e.z(), btScalar(1e-9f));
    }
}

btVector3 PhysicsWorld::Impl::InertiaOf(const ColliderRecord& r, btScalar m) {
    btVector3 inertia(0, 0, 0);
    if (r.params.kind != ColliderShape::Kind::Mesh) {
        r.shape()->calculateLocalInertia(m, inertia);
        return inertia;
    }
    // Triangle meshes have no inertia of their own in Bullet; their box stands in.
    btVector3 lo, hi;
    r.shape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    return btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(),
                     e.x() * e.x() + e.y() * e.y()) *
           (m / 12.0f);
}

void PhysicsWorld::Impl::MarkCollider(ColliderRecord& r, bool shape) {
    if (shape) r.shapeDirty = true;
    r.placeDirty = true;
    if (!r.queued) {
        r.queued = true;
        dirtyColliders.push_back(&r);
    }
}

void PhysicsWorld::Impl::BuildShape(ColliderRecord& r) {
    r.shapeDirty = false;
    r.params = r.collider->DescribeShape();
    r.scale = r.collider->transform().lossyScale();
    const Vector3 s = Abs(r.scale);
    // The old shape may still sit in the world or a compound until Place or RebuildBody.
    if (r.convex != nullptr) retiredShapes.push_back(std::move(r.convex));
    if (r.mesh != nullptr) retiredMeshes.push_back(std::move(r.mesh));
    switch (r.params.kind) {
        case ColliderShape::Kind::Box: {
            const Vector3 half = Vector3::Max(Abs(Vector3::Scale(r.params.size, s)) * 0.5f,
                                              Vector3(1e-4f, 1e-4f, 1e-4f));
            r.convex = std::make_unique<btBoxShape>(ToBt(half));
            break;
        }
        case ColliderShape::Kind::Sphere: {
            const float k = std::max({s.x, s.y, s.z});
            r.convex =
                std::make_unique<btSphereShape>(std::max(std::fabs(r.params.radius) * k, 1e-4f));
            break;
        }
        case ColliderShape::Kind::Capsule: {
            const int axis = std::clamp(r.params.direction, 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(std::fabs(r.params.radius) * across, 1e-4f);
            const float cylinder =
                std::max(std::fabs(r.params.height) * along - 2.0f * radius, 0.0f);
            if (axis == 0) {
                r.convex = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            } else if (axis == 2) {
                r.convex = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            } else {
                r.convex = std::make_unique<btCapsuleShape>(radius, cylinder);
            }
            break;
        }
        case ColliderShape::Kind::Mesh:
            if (r.params.mesh != nullptr) r.mesh = MeshShape::Build(*r.params.mesh, s);
            break;
    }
}

BodyRecord* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (const GameObject* go = &c.gameObject(); go != nullptr; go = go->parentObject()) {
        for (const auto& comp : go->components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb != nullptr && rb->record_) {
                return rb->record_;
            }
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::Detach(ColliderRecord& r) {
    if (r.inWorld) {
        // What sleeps on static scenery would otherwise stay where the scenery was.
        if (r.body == nullptr) WakeAround(*r.object);
        world.removeCollisionObject(r.object.get());
        r.inWorld = false;
    }
    if (r.body != nullptr) {
        auto& list = r.body->children;
        list.erase(std::remove(list.begin(), list.end(), &r), list.end());
        auto& trig = r.body->triggers;
        trig.erase(std::remove(trig.begin(), trig.end(), &r), trig.end());
        MarkBody(*r.body);
        r.body = nullptr;
    }
    r.childIndex = -1;
}

void PhysicsWorld::Impl::Place(ColliderRecord& r) {
    Detach(r);
    r.placeDirty = false;
    Collider& c = *r.collider;
    r.trigger = c.isTrigger;
    r.layer = c.gameObject().layer();
    r.chain = physics_detail::ChainHash(c.transform());
    btCollisionShape* shape = r.shape();
    if (shape == nullptr) return;
    BodyRecord* b = FindBody(c);
    if (b != nullptr && !r.trigger) {
        b->children.push_back(&r);
        r.body = b;
        MarkBody(*b);
        return;
    }
    if (r.object == nullptr) r.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r.object;
    o.setCollisionShape(shape);
    o.setUserPointer(&r);
    o.setUserIndex(physics_detail::kColliderObject);
    o.setUserIndex2(r.layer);
    int flags = 0;
    btTransform frame = ShapeFrame(r);
    if (b != nullptr) {
        r.body = b;
        b->triggers.push_back(&r);
        r.local = ObjectPose(b->rb->transform()).inverseTimes(frame);
        if (b->inWorld) {
            frame = b->body->getWorldTransform() * b->com.inverse() * r.local;
        }
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (r.params.kind == ColliderShape::Kind::Mesh && !r.trigger) {
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
    o.setCollisionFlags(flags);
    o.setWorldTransform(frame);
    o.setInterpolationWorldTransform(frame);
    world.addCollisionObject(&o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // Triggers stay awake so that they meet sleeping bodies; static scenery sleeps so that
    // bodies asleep on it cost nothing.
    o.forceActivationState(r.trigger || b != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    r.inWorld = true;
    r.seenPos = c.transform().position();
    r.seenRot = c.transform().rotation();
    if (r.params.kind == ColliderShape::Kind::Mesh) WakeAround(o);
}

// ---- before and after the step ---------------------------------------------------------------

// A collider whose description, scale, trigger flag, parent chain or layer changed is built or
// placed again. Scale and parent chain can only have changed where a transform did, and a chain
// only when some parent changed.
void PhysicsWorld::Impl::DetectColliderChanges(bool transformsMoved) {
    const bool chainsMoved = transformsMoved && chainStamp != Transform::hierarchyStamp();
    chainStamp = Transform::hierarchyStamp();
    for (auto& cp : colliders) {
        ColliderRecord& r = *cp;
        if (r.queued) continue;
        if (!(r.collider->DescribeShape() == r.params)) {
            MarkCollider(r, true);
            continue;
        }
        const Transform& t = r.collider->transform();
        const bool moved = transformsMoved && Moved(t);
        if (moved) {
            const Vector3 scale = t.lossyScale();
            if (!(scale == r.scale)) {
                if (r.params.kind == ColliderShape::Kind::Mesh && r.mesh != nullptr) {
                    r.scale = scale;
                    r.mesh->SetScale(Abs(scale));
                    MarkCollider(r, false);
                } else {
                    MarkCollider(r, true);
                }
                continue;
            }
        }
        if (r.collider->isTrigger != r.trigger ||
            (moved && chainsMoved && physics_detail::ChainHash(t) != r.chain)) {
            MarkCollider(r, false);
            continue;
        }
        const int layer = r.collider->gameObject().layer();
        if (layer != r.layer) {
            r.layer = layer;
            if (r.inWorld) {
                r.object->setUserIndex2(layer);
                DropPairs(r.object.get());
            }
            if (r.body != nullptr && r.body->inWorld) ApplyMotion(*r.body, false);
        }
    }
}

// Moves what follows a transform to where the transforms now are. Colliders carried by a body
// follow it in any case; the rest only need a look when some transform has changed.
void PhysicsWorld::Impl::SyncColliders(bool transformsMoved) {
    for (auto& cp : colliders) {
        ColliderRecord& r = *cp;
        // Its body is on its own object or above it, so nothing moved relative to the body or
        // the world unless its own chain did.
        const bool moved = transformsMoved && Moved(r.collider->transform());
        if (r.inWorld) {
            if (r.body != nullptr) {
                // A trigger on another object than its body may move relative to it.
                if (moved && &r.collider->gameObject() != &r.body->rb->gameObject()) {
                    const btTransform rel =
                        ObjectPose(r.body->rb->transform()).inverseTimes(ShapeFrame(r));
                    if (!NearlyEqual(rel, r.local)) r.local = rel;
                }
                FollowBody(r);
                continue;
            }
            if (!moved) continue;
            const Transform& t = r.collider->transform();
            const Vector3 p = t.position();
            const Quaternion q = t.rotation();
            if (p == r.seenPos && q == r.seenRot) continue;
            r.seenPos = p;
            r.seenRot = q;
            disturbed = true;
            WakeAround(*r.object);
            r.object->setWorldTransform(ShapeFrame(r));
            world.updateSingleAabb(r.object.get());
            WakeAround(*r.object);
            continue;
        }
        // A collider carried by a body, on another object that may move relative to it.
        if (!moved || r.body == nullptr || !r.body->inWorld || r.childIndex < 0 ||
            &r.collider->gameObject() == &r.body->rb->gameObject()) {
            continue;
        }
        BodyRecord& b = *r.body;
        const btTransform rel = ObjectPose(b.rb->transform()).inverseTimes(ShapeFrame(r));
        if (NearlyEqual(rel, r.local)) continue;
        r.local = rel;
        disturbed = true;
        b.compound->updateChildTransform(r.childIndex, b.com.inverse() * rel, true);
        world.updateSingleAabb(b.body.get());
    }
}

void PhysicsWorld::Impl::FollowBody(ColliderRecord& r) {
    const BodyRecord& b = *r.body;
    if (!b.inWorld) return;
    const btTransform frame = b.body->getWorldTransform() * b.com.inverse() * r.local;
    if (!(frame == r.object->getWorldTransform())) r.followMoved = true;
    r.object->setWorldTransform(frame);
}

// A trigger carried by a body sleeps while its body sleeps and it has not moved: nothing it
// overlaps can change then, and Bullet skips pairs of two sleepers. Its contacts stay as they
// were, so no enter is lost or repeated; a body that moves into it is awake and still met.
void PhysicsWorld::Impl::SleepTriggersWithBodies() {
    for (auto& bp : bodies) {
        if (!bp->inWorld) continue;
        const bool bodyAwake = bp->body->isActive();
        for (ColliderRecord* r : bp->triggers) {
            if (!r->inWorld) continue;
            const int want = bodyAwake || r->followMoved ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
            r->followMoved = false;
            if (r->object->getActivationState() != want) r->object->forceActivationState(want);
        }
    }
}

// Wakes the bodies touching or overlapping o (a static object that moved or changed).
void PhysicsWorld::Impl::WakeAround(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    WakeBox(lo, hi, nullptr);
}

// Wakes the dynamic bodies asleep in contact with o, now (o is leaving the world) or after the
// next step (o is built again, maybe smaller). Bullet leaves a sleeper asleep when what it rests
// on goes, and a kinematic body joins no island, so nothing else would wake them.
void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& o, bool now) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* other = nullptr;
        if (m->getBody0() == &o) other = m->getBody1();
        if (m->getBody1() == &o) other = m->getBody0();
        if (other == nullptr || other->getUserIndex() != physics_detail::kBodyObject ||
            other->isStaticOrKinematicObject() || other->isActive()) {
            continue;
        }
        if (now) {
            const_cast<btCollisionObject*>(other)->activate(true);
            disturbed = true;
        } else {
            wakeAfterStep.push_back(static_cast<BodyRecord*>(other->getUserPointer()));
        }
    }
}

// Wakes the bodies WakeTouching set aside that the step left asleep.
void PhysicsWorld::Impl::WakeLeftAsleep() {
    for (BodyRecord* b : wakeAfterStep) {
        if (b->rb == nullptr || !b->inWorld || b->body->isActive()) continue;
        b->body->activate(true);
        disturbed = true;
    }
    wakeAfterStep.clear();
}

void PhysicsWorld::Impl::WakeBox(const btVector3& lo, const btVector3& hi,
                                 const btCollisionObject* clearWith) {
    disturbed = true;
    if (clearWith != nullptr) {
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = nullptr;
            if (m->getBody0() == clearWith) other = m->getBody1();
            if (m->getBody1() == clearWith) other = m->getBody0();
            if (other == nullptr || other->getBroadphaseHandle() == nullptr) continue;
            const btBroadphaseProxy* h = other->getBroadphaseHandle();
            if (!TestAabbAgainstAabb2(lo, hi, h->m_aabbMin, h->m_aabbMax)) continue;
            m->clearManifold();
        }
    }
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.inWorld || b.kinematic || b.body->getBroadphaseHandle() == nullptr) continue;
        const btBroadphaseProxy* h = b.body->getBroadphaseHandle();
        if (TestAabbAgainstAabb2(lo, hi, h->m_aabbMin, h->m_aabbMax)) b.body->activate(true);
    }
}

}  // namespace engine
