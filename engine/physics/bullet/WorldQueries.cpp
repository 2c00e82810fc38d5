#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/bullet/SandRaycast.h"
#include "engine/physics/bullet/WorldImpl.h"

// Queries: rays (closest, all, into a caller's buffer), sphere, box and X-Y circle overlaps and
// swept spheres, each filtered by a layer mask, a trigger mode and an ignored hierarchy.

namespace engine {

using physics_detail::Abs;
using physics_detail::BodyRecord;
using physics_detail::ColliderOf;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::LayerBit;
using physics_detail::Pose;
using physics_detail::ToBt;

namespace {

bool IsUnder(const Transform& t, const GameObject* root) {
    if (root == nullptr) return false;
    for (const Transform* p = &t; p != nullptr; p = p->parent()) {
        if (&p->gameObject() == root) return true;
    }
    return false;
}

struct Filter {
    int mask = Physics::kAllLayers;
    bool triggers = true;
    const GameObject* ignore = nullptr;

    bool AcceptsObject(const btCollisionObject* o) const {
        if (o->getUserIndex() == physics_detail::kColliderObject) {
            return Accepts(static_cast<const ColliderRecord*>(o->getUserPointer()));
        }
        if (o->getUserIndex() == physics_detail::kBodyObject) {
            return (mask & static_cast<const BodyRecord*>(o->getUserPointer())->childLayers) != 0;
        }
        return false;
    }
    bool Accepts(const ColliderRecord* r) const {
        if (r == nullptr || r->collider == nullptr) return false;
        if (r->trigger && !triggers) return false;
        if ((mask & LayerBit(r->layer)) == 0) return false;
        return !IsUnder(r->collider->transform(), ignore);
    }
};

void FillHit(const ColliderRecord& r, const btVector3& point, const btVector3& normal,
             float distance, RaycastHit& out) {
    out.point = FromBt(point);
    out.normal = FromBt(normal).Normalized();
    out.distance = distance;
    out.collider = r.collider;
    Rigidbody* rb = r.body != nullptr ? r.body->rb : nullptr;
    out.rigidbody = rb;
    out.transform = rb != nullptr ? &rb->transform() : &r.collider->transform();
}

// Collects ray hits: the closest one, or every collider's first one into a vector or a
// fixed buffer.
struct RayCollector : btCollisionWorld::RayResultCallback {
    Filter filter;
    btVector3 from, to;
    float length = 0.0f;
    bool closestOnly = true;
    const ColliderRecord* best = nullptr;
    btVector3 bestNormal{0, 0, 0};
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit* buffer = nullptr;
    int capacity = 0;
    int count = 0;

    // GJK casts give exact points and normals on spheres and capsules; the default
    // sub-simplex cast is off by a few degrees.
    RayCollector() { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }

    // The sand heightfields the ray's bounds met, set aside for SandRaycast (at most a few; any
    // further ones go Bullet's way).
    bool ownSand = true;
    mutable const btCollisionObject* sand[4] = {};
    mutable int sandCount = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.AcceptsObject(o)) return false;
        if (ownSand && sandCount < 4 && physics_detail::IsSandHeightfield(*o)) {
            sand[sandCount++] = o;
            return false;
        }
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* rec = ColliderOf(r.m_collisionObject, child);
        if (!filter.Accepts(rec)) return m_closestHitFraction;
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (closestOnly) {
            if (r.m_hitFraction <= m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                best = rec;
                bestNormal = normal;
            }
            return m_closestHitFraction;
        }
        const float distance = r.m_hitFraction * length;
        btVector3 point;
        point.setInterpolate3(from, to, r.m_hitFraction);
        Add(*rec, point, normal, distance);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }

    void Add(const ColliderRecord& rec, const btVector3& point, const btVector3& normal,
             float distance) {
        RaycastHit* slots = all != nullptr ? all->data() : buffer;
        const int used = all != nullptr ? static_cast<int>(all->size()) : count;
        int farthest = -1;
        for (int i = 0; i < used; ++i) {
            if (slots[i].collider == rec.collider) {
                if (distance < slots[i].distance) FillHit(rec, point, normal, distance, slots[i]);
                return;
            }
            if (farthest < 0 || slots[i].distance > slots[farthest].distance) farthest = i;
        }
        if (all != nullptr) {
            all->emplace_back();
            FillHit(rec, point, normal, distance, all->back());
        } else if (count < capacity) {
            FillHit(rec, point, normal, distance, buffer[count++]);
        } else if (farthest >= 0 && distance < buffer[farthest].distance) {
            FillHit(rec, point, normal, distance, buffer[farthest]);
        }
    }
};

// Bullet's ray test over the world, with the sand heightfields left to SandRaycast.
void CastRay(PhysicsWorld::Impl& w, RayCollector& ray) {
    ray.ownSand = w.ownSandRays;
    w.world.rayTest(ray.from, ray.to, ray);
    for (int i = 0; i < ray.sandCount; ++i)
        physics_detail::SandRaycast(*ray.sand[i], ray.from, ray.to, ray);
}

// The ray clipped to the world's bounds: Bullet measures hits as a fraction of the ray, so
// an endless ray would lose all precision.
bool ClipRay(const btDiscreteDynamicsWorld& world, Vector3 origin, Vector3 direction,
             float maxDistance, btVector3& from, btVector3& to, float& length) {
    const Vector3 dir = direction.Normalized();
    if (dir == Vector3::Zero() || !(maxDistance > 0.0f)) return false;
    btVector3 lo, hi;
    world.getBroadphase()->getBroadphaseAabb(lo, hi);
    if (world.getNumCollisionObjects() == 0) return false;
    btScalar reach = 0;
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) != 0 ? hi.x() : lo.x(), (i & 2) != 0 ? hi.y() : lo.y(),
                               (i & 4) != 0 ? hi.z() : lo.z());
        reach = std::max(reach, (corner - ToBt(origin)).length());
    }
    length = std::min(maxDistance, static_cast<float>(reach) + 1.0f);
    from = ToBt(origin);
    to = ToBt(origin + dir * length);
    return true;
}

struct ContactCollector : btCollisionWorld::ContactResultCallback {
    Filter filter;
    const btCollisionObject* probe = nullptr;
    // An object that stands in for one compound child, and that child's record.
    const btCollisionObject* standIn = nullptr;
    const ColliderRecord* standInRecord = nullptr;
    std::vector<Collider*>* all = nullptr;
    Collider** buffer = nullptr;
    int capacity = 0;
    int count = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() >= 0.0f) return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other =
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const ColliderRecord* rec =
            other == standIn ? standInRecord : ColliderOf(other, probeFirst ? index1 : index0);
        if (!filter.Accepts(rec)) return 0;
        Add(rec->collider);
        return 0;
    }

    void Add(Collider* c) {
        if (all != nullptr) {
            if (std::find(all->begin(), all->end(), c) == all->end()) all->push_back(c);
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (buffer[i] == c) return;
        }
        if (count < capacity) buffer[count++] = c;
    }

    int Size() const { return all != nullptr ? static_cast<int>(all->size()) : count; }
    bool Full() const { return all == nullptr && count >= capacity; }
};

struct Candidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Whether the query object, a box, reaches into a sphere placed at `at`: answered from the
// closest point instead of Bullet's general convex test, which the box-sphere pair would
// otherwise go through (the fan asks every step). Same model as that test: the box is its inner
// box rounded by its margin, the sphere a point with its radius as margin, and only penetration
// counts.
bool BoxReachesSphere(const btCollisionObject& query, const btSphereShape& sphere,
                      const btTransform& at) {
    const auto& box = static_cast<const btBoxShape&>(*query.getCollisionShape());
    const btVector3 p = query.getWorldTransform().invXform(at.getOrigin());
    const btVector3& inner = box.getImplicitShapeDimensions();
    const btVector3 q(std::clamp(p.x(), -inner.x(), inner.x()),
                      std::clamp(p.y(), -inner.y(), inner.y()),
                      std::clamp(p.z(), -inner.z(), inner.z()));
    return (p - q).length() - box.getMargin() - sphere.getRadius() < 0;
}

// Whether the query object, a capsule (the X-Y circle swept along Z through a candidate's depth),
// reaches into a sphere placed at `at`: answered from the closest point of the capsule's segment
// instead of Bullet's general convex test, which allocates an algorithm and a manifold for every
// pair (the faces ask several times a second). Same model as that test: the capsule is its
// segment with its radius as margin, the sphere a point with its radius, and only penetration
// counts.
bool CapsuleReachesSphere(const btCollisionObject& query, const btSphereShape& sphere,
                          const btTransform& at) {
    const auto& capsule = static_cast<const btCapsuleShape&>(*query.getCollisionShape());
    const btVector3 p = query.getWorldTransform().invXform(at.getOrigin());
    const int up = capsule.getUpAxis();
    const btScalar half = capsule.getHalfHeight();
    btVector3 q(0, 0, 0);
    q[up] = std::clamp(p[up], -half, half);
    return (p - q).length() - capsule.getRadius() - sphere.getRadius() < 0;
}

// Whether the query object meets a sphere at `at` by closest point (a box or capsule query), and
// the answer when it does.
bool SphereByClosestPoint(const btCollisionObject& query, const btSphereShape& sphere,
                          const btTransform& at, bool& reaches) {
    switch (query.getCollisionShape()->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            reaches = BoxReachesSphere(query, sphere, at);
            return true;
        case CAPSULE_SHAPE_PROXYTYPE:
            reaches = CapsuleReachesSphere(query, sphere, at);
            return true;
        default:
            return false;
    }
}

// The query object against one object of the world, as a contact test would do it, but with a
// body's compound one child at a time: Bullet's compound algorithm allocates its children's
// algorithms anew for every pair test, and queries run every frame.
void PairTest(PhysicsWorld::Impl& w, const btCollisionObject& other, ContactCollector& collector) {
    const btCollisionShape* shape = other.getCollisionShape();
    auto* object = const_cast<btCollisionObject*>(&other);
    bool reaches = false;
    if (!shape->isCompound() || other.getUserIndex() != physics_detail::kBodyObject) {
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
            SphereByClosestPoint(w.queryObject, static_cast<const btSphereShape&>(*shape),
                                 other.getWorldTransform(), reaches)) {
            const ColliderRecord* rec = ColliderOf(&other, -1);
            if (reaches && collector.filter.Accepts(rec)) collector.Add(rec->collider);
            return;
        }
        w.world.contactPairTest(&w.queryObject, object, collector);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const auto* body = static_cast<const BodyRecord*>(other.getUserPointer());
    const int n = std::min(compound->getNumChildShapes(), static_cast<int>(body->children.size()));
    for (int i = 0; i < n && !collector.Full(); ++i) {
        const ColliderRecord* rec = body->children[static_cast<std::size_t>(i)];
        if (!collector.filter.Accepts(rec)) continue;
        const btCollisionShape* child = compound->getChildShape(i);
        if (child->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
            SphereByClosestPoint(w.queryObject, static_cast<const btSphereShape&>(*child),
                                 other.getWorldTransform() * compound->getChildTransform(i),
                                 reaches)) {
            if (reaches) collector.Add(rec->collider);
            continue;
        }
        w.queryChild.setCollisionShape(const_cast<btCollisionShape*>(child));
        w.queryChild.setWorldTransform(other.getWorldTransform() * compound->getChildTransform(i));
        collector.standIn = &w.queryChild;
        collector.standInRecord = rec;
        w.world.contactPairTest(&w.queryObject, &w.queryChild, collector);
        collector.standIn = nullptr;
        collector.standInRecord = nullptr;
    }
}

// The query object, as placed, against every object whose box meets its box.
void ContactTest(PhysicsWorld::Impl& w, ContactCollector& collector) {
    btVector3 lo, hi;
    w.queryObject.getCollisionShape()->getAabb(w.queryObject.getWorldTransform(), lo, hi);
    w.candidates.clear();
    Candidates found;
    found.out = &w.candidates;
    w.broadphase.aabbTest(lo, hi, found);
    for (const btCollisionObject* o : w.candidates) {
        if (!collector.filter.AcceptsObject(o)) continue;
        PairTest(w, *o, collector);
        if (collector.Full()) break;
    }
}

struct SweepCollector : btCollisionWorld::ClosestConvexResultCallback {
    Filter filter;
    const ColliderRecord* best = nullptr;

    SweepCollector(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* rec = ColliderOf(r.m_hitCollisionObject, child);
        if (!filter.Accepts(rec)) return m_closestHitFraction;
        best = rec;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// A sand heightfield standing upright (its up axis along Z) has its surface over every point of
// its grid's rectangle, somewhere within its depth: the circle swept along Z meets it exactly
// where the circle meets that rectangle. True when o is such a heightfield (the answer is then
// in collector); false to leave o to the general test, which for a heightfield would test a
// long capsule against every triangle under the circle.
bool UprightSandMeetsCircle(const btCollisionObject& o, float x, float y, float radius,
                            ContactCollector& collector) {
    if (o.getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return false;
    const physics_detail::MeshShape* mesh = physics_detail::MeshShape::Of(o.getCollisionShape());
    const btTransform& pose = o.getWorldTransform();
    if (mesh == nullptr || std::fabs(std::fabs(pose.getBasis().getColumn(1).z()) - 1.0f) > 1e-4f) {
        return false;
    }
    const physics_detail::MeshShape::Grid grid = mesh->grid();
    const btVector3& scale = o.getCollisionShape()->getLocalScaling();
    const btScalar halfX = btScalar(grid.width - 1) * btScalar(0.5) * scale.x();
    const btScalar halfZ = btScalar(grid.length - 1) * btScalar(0.5) * scale.z();
    const btVector3 local = pose.invXform(btVector3(x, y, pose.getOrigin().z()));
    const btScalar dx = std::max(std::fabs(local.x()) - halfX, btScalar(0));
    const btScalar dz = std::max(std::fabs(local.z()) - halfZ, btScalar(0));
    if (dx * dx + dz * dz < radius * radius) {
        const ColliderRecord* rec = ColliderOf(&o, -1);
        if (collector.filter.Accepts(rec)) collector.Add(rec->collider);
    }
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           bool hitTriggers, RaycastHit* hit) {
    if (impl_ == nullptr) return false;
    Impl& w = *impl_;
    w.Flush();
    RayCollector ray;
    if (!ClipRay(w.world, origin, direction, maxDistance, ray.from, ray.to, ray.length))
        return false;
    ray.filter.mask = layerMask;
    ray.filter.triggers = hitTriggers;
    ray.closestOnly = true;
    CastRay(w, ray);
    if (ray.best == nullptr) return false;
    if (hit != nullptr) {
        btVector3 point;
        point.setInterpolate3(ray.from, ray.to, ray.m_closestHitFraction);
        FillHit(*ray.best, point, ray.bestNormal, ray.m_closestHitFraction * ray.length, *hit);
    }
    return true;
}

int PhysicsWorld::RaycastMany(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                              bool hitTriggers, std::vector<RaycastHit>* all, RaycastHit* results,
                              int capacity) {
    if (impl_ == nullptr) return 0;
    if (all == nullptr && (results == nullptr || capacity <= 0)) return 0;
    Impl& w = *impl_;
    w.Flush();
    RayCollector ray;
    if (!ClipRay(w.world, origin, direction, maxDistance, ray.from, ray.to, ray.length)) return 0;
    ray.filter.mask = layerMask;
    ray.filter.triggers = hitTriggers;
    ray.closestOnly = false;
    ray.all = all;
    ray.buffer = results;
    ray.capacity = capacity;
    const std::size_t before = all != nullptr ? all->size() : 0;
    CastRay(w, ray);
    const auto nearer = [](const RaycastHit& x, const RaycastHit& y) {
        return x.distance < y.distance;
    };
    if (all != nullptr) {
        std::sort(all->begin() + static_cast<std::ptrdiff_t>(before), all->end(), nearer);
        return static_cast<int>(all->size() - before);
    }
    // Insertion sort: the buffer is small and std::sort must not be the one to allocate.
    for (int i = 1; i < ray.count; ++i) {
        RaycastHit h = results[i];
        int k = i - 1;
        while (k >= 0 && results[k].distance > h.distance) {
            results[k + 1] = results[k];
            --k;
        }
        results[k + 1] = h;
    }
    return ray.count;
}

int PhysicsWorld::Overlap(OverlapShape kind, Vector3 center, Vector3 halfExtents,
                          Quaternion orientation, int layerMask, bool hitTriggers,
                          std::vector<Collider*>* all, Collider** results, int capacity) {
    if (impl_ == nullptr) return 0;
    if (all == nullptr && (results == nullptr || capacity <= 0)) return 0;
    Impl& w = *impl_;
    w.Flush();
    ContactCollector collector;
    collector.filter.mask = layerMask;
    collector.filter.triggers = hitTriggers;
    collector.probe = &w.queryObject;
    collector.all = all;
    collector.buffer = results;
    collector.capacity = capacity;
    const std::size_t before = all != nullptr ? all->size() : 0;
    switch (kind) {
        case OverlapShape::Sphere: {
            if (!(halfExtents.x >= 0.0f)) return 0;
            w.querySphere.setUnscaledRadius(std::max(halfExtents.x, 1e-4f));
            w.queryObject.setCollisionShape(&w.querySphere);
            w.queryObject.setWorldTransform(Pose(center, Quaternion::Identity()));
            ContactTest(w, collector);
            break;
        }
        case OverlapShape::Box: {
            btBoxShape box(ToBt(Vector3::Max(Abs(halfExtents), Vector3(1e-4f, 1e-4f, 1e-4f))));
            w.queryObject.setCollisionShape(&box);
            w.queryObject.setWorldTransform(Pose(center, orientation.Normalized()));
            ContactTest(w, collector);
            w.queryObject.setCollisionShape(&w.querySphere);
            break;
        }
        case OverlapShape::Circle2D: {
            const float radius = std::max(halfExtents.x, 1e-4f);
            btVector3 worldLo, worldHi;
            w.broadphase.getBroadphaseAabb(worldLo, worldHi);
            const btVector3 lo(center.x - radius, center.y - radius, worldLo.z() - 1.0f);
            const btVector3 hi(center.x + radius, center.y + radius, worldHi.z() + 1.0f);
            w.candidates.clear();
            Candidates found;
            found.out = &w.candidates;
            w.broadphase.aabbTest(lo, hi, found);
            for (const btCollisionObject* o : w.candidates) {
                if (!collector.filter.AcceptsObject(o)) continue;
                if (UprightSandMeetsCircle(*o, center.x, center.y, radius, collector)) {
                    if (all == nullptr && collector.count >= capacity) break;
                    continue;
                }
                btVector3 olo, ohi;
                o->getCollisionShape()->getAabb(o->getWorldTransform(), olo, ohi);
                // A capsule along Z that spans the candidate's depth: within that depth it is
                // the circle swept along Z.
                const btScalar cylinder = (ohi.z() - olo.z()) + 0.1f;
                btCapsuleShapeZ capsule(radius, cylinder);
                w.queryObject.setCollisionShape(&capsule);
                w.queryObject.setWorldTransform(
                    btTransform(btQuaternion::getIdentity(),
                                btVector3(center.x, center.y, (olo.z() + ohi.z()) * 0.5f)));
                PairTest(w, *o, collector);
                w.queryObject.setCollisionShape(&w.querySphere);
                if (all == nullptr && collector.count >= capacity) break;
            }
            break;
        }
    }
    return all != nullptr ? static_cast<int>(all->size() - before) : collector.count;
}

bool PhysicsWorld::SphereCast(Vector3 from, Vector3 to, float radius, int layerMask,
                              const GameObject* ignoreRoot, RaycastHit* hit) {
    if (impl_ == nullptr) return false;
    Impl& w = *impl_;
    w.Flush();
    const Vector3 d = to - from;
    const float length = d.Magnitude();
    if (!(length > 1e-6f)) return false;
    if (!(radius > 0.0f)) {
        RayCollector ray;
        ray.filter.mask = layerMask;
        ray.filter.triggers = false;
        ray.filter.ignore = ignoreRoot;
        ray.from = ToBt(from);
        ray.to = ToBt(to);
        ray.length = length;
        CastRay(w, ray);
        if (ray.best == nullptr) return false;
        if (hit != nullptr) {
            btVector3 point;
            point.setInterpolate3(ray.from, ray.to, ray.m_closestHitFraction);
            FillHit(*ray.best, point, ray.bestNormal, ray.m_closestHitFraction * length, *hit);
        }
        return true;
    }
    btSphereShape sphere(radius);
    const btTransform a = Pose(from, Quaternion::Identity());
    const btTransform b = Pose(to, Quaternion::Identity());
    SweepCollector sweep(a.getOrigin(), b.getOrigin());
    sweep.filter.mask = layerMask;
    sweep.filter.triggers = false;
    sweep.filter.ignore = ignoreRoot;
    w.world.convexSweepTest(&sphere, a, b, sweep);
    if (sweep.best == nullptr || !sweep.hasHit()) return false;
    if (hit != nullptr) {
        FillHit(*sweep.best, sweep.m_hitPointWorld, sweep.m_hitNormalWorld,
                sweep.m_closestHitFraction * length, *hit);
    }
    return true;
}

}  // namespace engine
