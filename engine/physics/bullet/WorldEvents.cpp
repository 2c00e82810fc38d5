#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>

#include "engine/core/ComponentSnapshot.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/bullet/WorldImpl.h"

// Contact and trigger events: after a step the manifolds are compared with the pairs that
// touched before; each new touch becomes a trigger-enter or contact-begin event, delivered to
// the components of both colliders' objects and of their bodies' objects. Also the contact
// fix-up for mesh colliders.

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::kTouchDistance;
using physics_detail::MeshShape;
using physics_detail::Pose;
using physics_detail::ToBt;

namespace physics_detail {

namespace {

// Metres: how much deeper than the depth found to a triangle its face's plane may put a contact.
constexpr btScalar kPlaneDepthLimit = 0.03f;

}  // namespace

ColliderRecord* ColliderOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == physics_detail::kColliderObject) {
        return static_cast<ColliderRecord*>(o->getUserPointer());
    }
    if (o->getUserIndex() == physics_detail::kBodyObject) {
        const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
        if (b->children.empty()) return nullptr;
        if (index >= 0 && static_cast<std::size_t>(index) < b->children.size()) {
            return b->children[static_cast<std::size_t>(index)];
        }
        return b->children.front();
    }
    return nullptr;
}

BodyRecord* BodyOfObject(const btCollisionObject* o) {
    if (o->getUserIndex() == physics_detail::kBodyObject) {
        return static_cast<BodyRecord*>(o->getUserPointer());
    }
    if (o->getUserIndex() == physics_detail::kColliderObject) {
        return static_cast<ColliderRecord*>(o->getUserPointer())->body;
    }
    return nullptr;
}

// The contact-added hook: contacts with the triangles of a mesh collider get their normal
// bent back onto the face where the edge between two triangles is internal
// (btAdjustInternalEdgeContacts), then the point on the other shape is taken again along the
// corrected normal; without that second part a rolling ball still hops on the edges. The depth is
// then taken along the face's plane too, within kPlaneDepthLimit of the depth found.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int part1, int index1) {
    const btCollisionObject* mesh = w1->getCollisionObject();
    if ((mesh->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) == 0 ||
        w1->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
        !w0->getCollisionShape()->isConvex()) {
        return false;
    }
    // A heightfield works out the entry of a triangle a dig changed when it is first touched.
    if (MeshShape* heights = MeshShape::Of(mesh->getCollisionShape())) {
        heights->PrepareEdge(part1, index1);
    }
    const btVector3 before = cp.m_normalWorldOnB;
    const btScalar found = cp.m_distance1;
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    const btVector3 n = cp.m_normalWorldOnB;
    if ((before - n).length2() < 1e-12f) return false;

    const auto* tri = static_cast<const btTriangleShape*>(w1->getCollisionShape());
    const btTransform& triWorld = w1->getWorldTransform();
    const btVector3 v0 = triWorld * tri->m_vertices1[0];
    const btVector3 face =
        (triWorld.getBasis() * (tri->m_vertices1[1] - tri->m_vertices1[0]))
            .cross(triWorld.getBasis() * (tri->m_vertices1[2] - tri->m_vertices1[0]));
    if (face.length2() <= 0.0f || std::fabs(face.normalized().dot(n)) < 0.9999f) return false;
    const auto* convex = static_cast<const btConvexShape*>(w0->getCollisionShape());
    const btTransform& convexWorld = w0->getWorldTransform();
    // A round shape touches the face at its one deepest point along the corrected normal. A
    // flat-sided one keeps the point it was found at: its deepest point along a face normal is
    // a whole side, and moving every contact of a resting box onto one corner of it would keep
    // the box rocking.
    const int type = convex->getShapeType();
    const bool round = type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
    const btVector3 onA = round ? convexWorld * convex->localGetSupportingVertex(
                                                    convexWorld.getBasis().transpose() * (-n))
                                : cp.m_positionWorldOnA;
    // Along the face's plane, unless that plane puts the shape far deeper into the triangle than
    // it is: past a sharp edge the plane runs on inside the shape (the neighbour falls away), and
    // a contact that deep throws a ball resting by the edge out of its pit. Across a near-flat
    // edge the two differ by under 2 cm.
    const btScalar plane = (onA - v0).dot(n);
    const btScalar distance = plane >= found - kPlaneDepthLimit ? plane : found;
    const btVector3 onB = onA - n * distance;
    cp.m_distance1 = distance;
    cp.m_positionWorldOnA = onA;
    cp.m_positionWorldOnB = onB;
    cp.m_localPointA = w0->getCollisionObject()->getWorldTransform().invXform(onA);
    cp.m_localPointB = mesh->getWorldTransform().invXform(onB);
    return false;
}

}  // namespace physics_detail

using physics_detail::ColliderOf;

namespace {

// Calls hook on every live, started-up, active and enabled component of go.
template <class F>
void SendTo(GameObject* go, F&& hook) {
    if (go == nullptr) return;
    const ComponentSnapshot targets(*go);
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        if (c == nullptr || !Lifecycle::Awoken(*c) || !c->isActiveAndEnabled()) continue;
        hook(*c);
    }
}

btVector3 VelocityOf(const ColliderRecord& r) {
    return r.body != nullptr && r.body->inWorld ? r.body->preStepVelocity : btVector3(0, 0, 0);
}

GameObject* BodyObject(const Ref<Rigidbody>& body) {
    Rigidbody* rb = body.get();
    return rb != nullptr ? &rb->gameObject() : nullptr;
}

void SendTrigger(GameObject* go, const Ref<Collider>& other) {
    SendTo(go, [&](Component& c) {
        if (Collider* o = other.get()) c.OnTriggerEnter(*o);
    });
}

// Fills col (its contact list reused) for the receiver on side A or B of e.
void MakeCollision(const PhysicsWorld::Impl::Event& e, bool sideA, Collision& col) {
    const Ref<Collider>& self = sideA ? e.a : e.b;
    const Ref<Collider>& other = sideA ? e.b : e.a;
    const Ref<Rigidbody>& otherBody = sideA ? e.bodyB : e.bodyA;
    col.collider = other.get();
    col.rigidbody = otherBody.get();
    col.gameObject = col.rigidbody != nullptr
                         ? &col.rigidbody->gameObject()
                         : (col.collider != nullptr ? &col.collider->gameObject() : nullptr);
    col.transform = col.gameObject != nullptr ? &col.gameObject->transform() : nullptr;
    col.relativeVelocity = sideA ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    col.contacts.clear();
    for (int k = 0; k < e.count; ++k) {
        const PhysicsWorld::Impl::Event::Point& p = e.points[k];
        ContactPoint cp;
        cp.point = (p.onA + p.onB) * 0.5f;
        cp.normal = sideA ? p.normalOnB : -p.normalOnB;
        cp.separation = p.distance;
        cp.thisCollider = self.get();
        cp.otherCollider = other.get();
        col.contacts.push_back(cp);
    }
}

void SendCollision(GameObject* go, const PhysicsWorld::Impl::Event& e, bool sideA,
                   Collision& scratch) {
    SendTo(go, [&](Component& c) {
        const Ref<Collider>& other = sideA ? e.b : e.a;
        if (!other) return;
        // Made afresh for each receiver: one may have destroyed what the last one was told of.
        MakeCollision(e, sideA, scratch);
        c.OnCollisionEnter(scratch);
    });
}

}  // namespace

void PhysicsWorld::Impl::CollectEvents() {
    touches.clear();
    events.clear();
    nextTouching.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const std::size_t first = touches.size();
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            ColliderRecord* a = ColliderOf(m->getBody0(), p.m_index0);
            ColliderRecord* b = ColliderOf(m->getBody1(), p.m_index1);
            if (a == nullptr || b == nullptr || a == b) continue;
            Touch* t = nullptr;
            for (std::size_t e = first; e < touches.size(); ++e) {
                if (touches[e].a == a && touches[e].b == b) t = &touches[e];
            }
            if (t == nullptr) {
                touches.emplace_back();
                t = &touches.back();
                t->a = a;
                t->b = b;
                t->manifold = m;
                t->key = a->id < b->id ? PairKey{a->id, b->id} : PairKey{b->id, a->id};
                t->trigger = a->trigger || b->trigger;
                t->minDistance = p.getDistance();
            }
            t->minDistance = std::min(t->minDistance, p.getDistance());
            if (t->count < 4) t->points[t->count++] = k;
        }
    }
    for (const Touch& t : touches) {
        const bool was = std::binary_search(touching.begin(), touching.end(), t.key);
        const bool now = t.trigger ? t.minDistance < 0.0f : (t.minDistance < kTouchDistance || was);
        if (!now) continue;
        nextTouching.push_back(t.key);
        if (was) continue;
        Event e;
        e.trigger = t.trigger;
        e.a = t.a->collider;
        e.b = t.b->collider;
        e.bodyA = t.a->body != nullptr ? t.a->body->rb : nullptr;
        e.bodyB = t.b->body != nullptr ? t.b->body->rb : nullptr;
        e.velocityA = FromBt(VelocityOf(*t.a));
        e.velocityB = FromBt(VelocityOf(*t.b));
        for (int k = 0; k < t.count; ++k) {
            const btManifoldPoint& p = t.manifold->getContactPoint(t.points[k]);
            e.points[k] =
                Event::Point{FromBt(p.getPositionWorldOnA()), FromBt(p.getPositionWorldOnB()),
                             FromBt(p.m_normalWorldOnB), p.getDistance()};
        }
        e.count = t.count;
        events.push_back(e);
    }
    std::sort(nextTouching.begin(), nextTouching.end());
    nextTouching.erase(std::unique(nextTouching.begin(), nextTouching.end()), nextTouching.end());
    touching.swap(nextTouching);
}

void PhysicsWorld::Impl::DeliverEvents() {
    if (events.empty()) return;
    // Hooks may add or remove physics components; the events were taken out beforehand. Their
    // list and a spare trade places, so that both keep their capacity.
    std::vector<Event> pending;
    pending.swap(spareEvents);
    pending.clear();
    pending.swap(events);
    Collision scratch;
    scratch.contacts.swap(spareContacts);
    for (int pass = 0; pass < 2; ++pass) {
        const bool triggers = pass == 0;
        for (const Event& e : pending) {
            if (e.trigger != triggers) continue;
            for (int side = 0; side < 2; ++side) {
                const bool sideA = side == 0;
                const Ref<Collider>& self = sideA ? e.a : e.b;
                const Ref<Collider>& other = sideA ? e.b : e.a;
                if (!self || !other) continue;
                GameObject* own = &self->gameObject();
                GameObject* bodyObject = BodyObject(sideA ? e.bodyA : e.bodyB);
                if (triggers) {
                    SendTrigger(own, other);
                    if (bodyObject != own && self) SendTrigger(bodyObject, other);
                } else {
                    SendCollision(own, e, sideA, scratch);
                    if (bodyObject != own && self) SendCollision(bodyObject, e, sideA, scratch);
                }
            }
        }
    }
    pending.clear();
    spareEvents.swap(pending);
    scratch.contacts.clear();
    spareContacts.swap(scratch.contacts);
}

void PhysicsWorld::Impl::ForgetPairs(std::uint64_t id) {
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [id](const PairKey& k) { return k.a == id || k.b == id; }),
                   touching.end());
}

}  // namespace engine
