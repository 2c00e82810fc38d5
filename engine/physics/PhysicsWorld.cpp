#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/content/ProjectSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/bullet/MeshShape.h"

namespace engine {

namespace physics_detail {

// What a Bullet collision object stands for (its user index).
enum ObjectTag : int { kUntagged = 0, kColliderObject = 1, kBodyObject = 2 };

struct BodyRecord;
struct JointRecord;

// The editor-set values a collider's shape is built from.
struct ShapeParams {
    Vector3 center;
    Vector3 size;
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 0;
    const Mesh* mesh = nullptr;
    bool operator==(const ShapeParams&) const = default;
};

// The world's side of one collider: its shape, where it lives (own object or a body's compound)
// and the values it was built from, to notice changes.
struct ColliderRecord {
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Collider* collider = nullptr;
    std::size_t index = 0;
    std::uint64_t id = 0;
    Kind kind = Kind::Box;
    std::unique_ptr<btCollisionShape> convex;
    std::unique_ptr<MeshShape> mesh;
    // Own collision object of a static collider or a trigger; compound children have none.
    std::unique_ptr<btCollisionObject> object;
    BodyRecord* body = nullptr;
    int childIndex = -1;
    bool inWorld = false;
    bool shapeDirty = true;
    bool placeDirty = true;
    bool queued = false;
    // Values the shape and placement were made from.
    ShapeParams params;
    Vector3 scale{1, 1, 1};
    bool trigger = false;
    int layer = 0;
    std::size_t chain = 0;
    // Shape frame in the body object's frame (unscaled), for colliders carried by a body.
    btTransform local = btTransform::getIdentity();
    // Transform pose at the last sync (static colliders).
    Vector3 seenPos;
    Quaternion seenRot;

    btCollisionShape* shape() const {
        if (mesh != nullptr) return mesh->shape();
        return convex.get();
    }
};

// The world's side of one Rigidbody: the Bullet body, its compound of child colliders, the
// triggers it carries, the settings last applied and the poses last written.
struct BodyRecord {
    Rigidbody* rb = nullptr;
    std::size_t index = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRecord*> children;
    std::vector<ColliderRecord*> triggers;
    std::vector<JointRecord*> joints;
    // Body (centre-of-mass) frame in the object's frame.
    btTransform com = btTransform::getIdentity();
    btVector3 inertia{1, 1, 1};
    bool inWorld = false;
    bool queued = false;
    bool everInWorld = false;
    // Settings as applied.
    float mass = 1.0f;
    bool kinematic = false;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int layer = 0;
    int childLayers = 0;
    // Transform pose last written or read, to tell a move from outside.
    Vector3 seenPos;
    Quaternion seenRot;
    // Object poses after the last two steps, for interpolation.
    Vector3 prevPos, currPos;
    Quaternion prevRot, currRot;
    bool hasMovePos = false;
    bool hasMoveRot = false;
    Vector3 movePos;
    Quaternion moveRot;
    bool writeMove = false;
    bool activeBeforeStep = false;
    btVector3 preStepVelocity{0, 0, 0};
    int depth = 0;
};

// The world's side of one joint: the bodies it links and, for a hinge, its Bullet constraint
// (springs are forces applied each step).
struct JointRecord {
    enum class Kind { Spring, Hinge };

    Joint* joint = nullptr;
    std::size_t index = 0;
    Kind kind = Kind::Spring;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    bool linked = false;
    bool dirty = true;
    bool queued = false;
    bool unlinkedPair = false;
    // Values the link was made from.
    Ref<Rigidbody> connected;
    Rigidbody* ownBody = nullptr;
    Vector3 anchor;
    Vector3 connectedAnchor;
    Vector3 axis;
    bool autoConfigure = true;
    bool enableCollision = false;
    bool configured = false;
    // The spring's settings at the last step, to wake its bodies when they change.
    std::array<float, 5> springSettings{};
};

}  // namespace physics_detail

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::JointRecord;
using physics_detail::MeshShape;
using physics_detail::ShapeParams;

namespace {

PhysicsWorld* g_current = nullptr;

constexpr float kMinMass = 1e-4f;
// A contact begins once its surfaces come this close (metres); it lasts while Bullet keeps
// any point of the pair.
constexpr float kTouchDistance = 1e-3f;
// Bodies slower than this (m/s, and the matching spin) for two seconds fall asleep.
constexpr float kLinearSleep = 0.1f;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform Pose(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    constexpr btScalar kEps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    const btQuaternion qa = a.getRotation();
    const btQuaternion qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kEps;
}

int LayerBit(int layer) {
    return layer >= 0 && layer < LayerMask::kLayerCount ? static_cast<int>(1u << layer) : 0;
}

// Per-second damping that shrinks a velocity by 1 / (1 + drag dt) over a step of dt.
btScalar DampingFor(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

std::size_t ChainHash(const Transform& t) {
    // 64-bit FNV even where size_t is 32 bits (the browser build).
    std::uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t.parent(); p != nullptr; p = p->parent()) {
        h ^= reinterpret_cast<std::uintptr_t>(p);
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

int DepthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p != nullptr; p = p->parent())
        ++d;
    return d;
}

bool IsUnder(const Transform& t, const GameObject* root) {
    if (root == nullptr) return false;
    for (const Transform* p = &t; p != nullptr; p = p->parent()) {
        if (&p->gameObject() == root) return true;
    }
    return false;
}

// Calls hook on every live, started-up, active and enabled component of go.
template <class F>
void SendTo(GameObject* go, F&& hook) {
    if (go == nullptr) return;
    std::vector<Ref<Component>> targets;
    targets.reserve(go->components().size());
    for (const auto& c : go->components())
        targets.emplace_back(c.get());
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        if (c == nullptr || !Lifecycle::Awoken(*c) || !c->isActiveAndEnabled()) continue;
        hook(*c);
    }
}

// The contact-added hook: contacts with the triangles of a mesh collider get their normal
// bent back onto the face where the edge between two triangles is internal
// (btAdjustInternalEdgeContacts), then the point on the other shape is taken again along the
// corrected normal; without that second part a rolling ball still hops on the edges.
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
    const btScalar distance = (onA - v0).dot(n);
    const btVector3 onB = onA - n * distance;
    cp.m_distance1 = distance;
    cp.m_positionWorldOnA = onA;
    cp.m_positionWorldOnB = onB;
    cp.m_localPointA = w0->getCollisionObject()->getWorldTransform().invXform(onA);
    cp.m_localPointB = mesh->getWorldTransform().invXform(onB);
    return false;
}

// Removes element index by moving the last one into its place; returns what was there.
template <class T>
std::unique_ptr<T> TakeAt(std::vector<std::unique_ptr<T>>& list, std::size_t index) {
    std::unique_ptr<T> owned = std::move(list[index]);
    if (index + 1 < list.size()) {
        list[index] = std::move(list.back());
        list[index]->index = index;
    }
    list.pop_back();
    return owned;
}

}  // namespace

// The Bullet world and the records of every physics component in it.
struct PhysicsWorld::Impl {
    // Decides which pairs of objects the broadphase keeps: never two unmoving objects, never
    // two parts of one body, never layers the collision matrix keeps apart, never two bodies
    // linked by a spring that does not collide.
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                    static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btVector3 gravity{0, -9.81f, 0};

    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::vector<ColliderRecord*> dirtyColliders;
    std::vector<BodyRecord*> dirtyBodies;
    std::vector<JointRecord*> dirtyJoints;
    std::vector<std::unique_ptr<ColliderRecord>> retiredColliders;
    std::vector<std::unique_ptr<BodyRecord>> retiredBodies;
    std::vector<std::unique_ptr<JointRecord>> retiredJoints;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<MeshShape>> retiredMeshes;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> unlinked;
    std::array<std::uint32_t, LayerMask::kLayerCount> matrix{};
    int interpolating = 0;

    // Contact bookkeeping, kept between steps.
    struct PairKey {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const PairKey& o) const = default;
    };
    struct Touch {
        PairKey key;
        ColliderRecord* a = nullptr;
        ColliderRecord* b = nullptr;
        const btPersistentManifold* manifold = nullptr;
        int points[4] = {0, 0, 0, 0};
        int count = 0;
        float minDistance = 0.0f;
        bool trigger = false;
    };
    struct Event {
        bool trigger = false;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        Vector3 velocityA, velocityB;
        struct Point {
            Vector3 onA, onB, normalOnB;
            float distance;
        };
        Point points[4];
        int count = 0;
    };
    std::vector<PairKey> touching;
    std::vector<PairKey> nextTouching;
    std::vector<Touch> touches;
    std::vector<Event> events;
    std::vector<BodyRecord*> order;

    // Query scratch.
    btCollisionObject queryObject;
    btSphereShape querySphere{1.0f};
    std::vector<const btCollisionObject*> candidates;

    Impl() {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(gravity);
        gContactAddedCallback = &OnContactAdded;
        ReadMatrix();
        candidates.reserve(64);
    }

    ~Impl() {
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

    // ---- helpers -------------------------------------------------------------------------

    void ReadMatrix() {
        for (int a = 0; a < LayerMask::kLayerCount; ++a) {
            std::uint32_t bits = 0;
            for (int b = 0; b < LayerMask::kLayerCount; ++b) {
                if (ProjectSettings::LayersCollide(a, b)) bits |= 1u << b;
            }
            matrix[static_cast<std::size_t>(a)] = bits;
        }
    }

    static BodyRecord* BodyOfObject(const btCollisionObject* o) {
        if (o->getUserIndex() == physics_detail::kBodyObject) {
            return static_cast<BodyRecord*>(o->getUserPointer());
        }
        if (o->getUserIndex() == physics_detail::kColliderObject) {
            return static_cast<ColliderRecord*>(o->getUserPointer())->body;
        }
        return nullptr;
    }

    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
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

    void DropPairs(btCollisionObject* o) {
        if (o->getBroadphaseHandle() == nullptr) return;
        world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
    }

    static btTransform ObjectPose(const Transform& t) { return Pose(t.position(), t.rotation()); }

    // The shape's frame in the world: the collider's pose with the scaled centre (and, for a
    // mesh, the shape's own origin) applied.
    static btTransform ShapeFrame(const ColliderRecord& r) {
        const Transform& t = r.collider->transform();
        const Vector3 s = t.lossyScale();
        Vector3 offset = Vector3::Scale(r.params.center, s);
        if (r.mesh != nullptr) offset += Vector3::Scale(r.mesh->origin(), s);
        const Quaternion q = t.rotation();
        return Pose(t.position() + q * offset, q);
    }

    static ShapeParams ParamsOf(const ColliderRecord& r) {
        ShapeParams p;
        switch (r.kind) {
            case ColliderRecord::Kind::Box: {
                const auto& c = static_cast<const BoxCollider&>(*r.collider);
                p.center = c.center;
                p.size = c.size;
                break;
            }
            case ColliderRecord::Kind::Sphere: {
                const auto& c = static_cast<const SphereCollider&>(*r.collider);
                p.center = c.center;
                p.radius = c.radius;
                break;
            }
            case ColliderRecord::Kind::Capsule: {
                const auto& c = static_cast<const CapsuleCollider&>(*r.collider);
                p.center = c.center;
                p.radius = c.radius;
                p.height = c.height;
                p.direction = c.direction;
                break;
            }
            case ColliderRecord::Kind::Mesh:
                p.mesh = static_cast<const MeshCollider&>(*r.collider).sharedMesh();
                break;
        }
        return p;
    }

    static btScalar VolumeOf(const ColliderRecord& r) {
        btVector3 lo, hi;
        switch (r.kind) {
            case ColliderRecord::Kind::Sphere: {
                const btScalar rad = static_cast<const btSphereShape&>(*r.convex).getRadius();
                return 4.0f / 3.0f * SIMD_PI * rad * rad * rad;
            }
            case ColliderRecord::Kind::Capsule: {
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

    static btVector3 InertiaOf(const ColliderRecord& r, btScalar m) {
        btVector3 inertia(0, 0, 0);
        if (r.kind != ColliderRecord::Kind::Mesh) {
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

    // ---- dirty marks ---------------------------------------------------------------------

    void MarkCollider(ColliderRecord& r, bool shape) {
        if (shape) r.shapeDirty = true;
        r.placeDirty = true;
        if (!r.queued) {
            r.queued = true;
            dirtyColliders.push_back(&r);
        }
    }

    void MarkBody(BodyRecord& b) {
        if (!b.queued) {
            b.queued = true;
            dirtyBodies.push_back(&b);
        }
    }

    void MarkJoint(JointRecord& j) {
        j.dirty = true;
        if (!j.queued) {
            j.queued = true;
            dirtyJoints.push_back(&j);
        }
    }

    // ---- building ------------------------------------------------------------------------

    void BuildShape(ColliderRecord& r) {
        r.shapeDirty = false;
        r.params = ParamsOf(r);
        r.scale = r.collider->transform().lossyScale();
        const Vector3 s = Abs(r.scale);
        // The old shape may still sit in the world or a compound until Place or RebuildBody.
        if (r.convex != nullptr) retiredShapes.push_back(std::move(r.convex));
        if (r.mesh != nullptr) retiredMeshes.push_back(std::move(r.mesh));
        switch (r.kind) {
            case ColliderRecord::Kind::Box: {
                const Vector3 half = Vector3::Max(Abs(Vector3::Scale(r.params.size, s)) * 0.5f,
                                                  Vector3(1e-4f, 1e-4f, 1e-4f));
                r.convex = std::make_unique<btBoxShape>(ToBt(half));
                break;
            }
            case ColliderRecord::Kind::Sphere: {
                const float k = std::max({s.x, s.y, s.z});
                r.convex = std::make_unique<btSphereShape>(
                    std::max(std::fabs(r.params.radius) * k, 1e-4f));
                break;
            }
            case ColliderRecord::Kind::Capsule: {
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
            case ColliderRecord::Kind::Mesh:
                if (r.params.mesh != nullptr) r.mesh = MeshShape::Build(*r.params.mesh, s);
                break;
        }
    }

    BodyRecord* FindBody(const Collider& c) const {
        for (const GameObject* go = &c.gameObject(); go != nullptr; go = go->parentObject()) {
            for (const auto& comp : go->components()) {
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb != nullptr && rb->record_) {
                    return rb->record_;
                }
            }
        }
        return nullptr;
    }

    void Detach(ColliderRecord& r) {
        if (r.inWorld) {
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

    void Place(ColliderRecord& r) {
        Detach(r);
        r.placeDirty = false;
        Collider& c = *r.collider;
        r.trigger = c.isTrigger;
        r.layer = c.gameObject().layer();
        r.chain = ChainHash(c.transform());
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
        if (r.kind == ColliderRecord::Kind::Mesh && !r.trigger) {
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
        if (r.kind == ColliderRecord::Kind::Mesh) WakeAround(o);
    }

    // Mass properties of a body's compound from its children's volumes: the centre-of-mass
    // frame (along the principal axes) and the diagonal inertia there.
    void MassProperties(BodyRecord& b) {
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
            tensor += btMatrix3x3(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                                  -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),
                                  -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z()) *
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

    void ApplyMotion(BodyRecord& b, bool force) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
            b.drag = rb.drag;
            b.angularDrag = rb.angularDrag;
            const float dt = Time::fixedDeltaTime();
            body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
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

    void RebuildBody(BodyRecord& b) {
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
            b.compound =
                std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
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
        ApplyMotion(b, true);
        if (b.kinematic) {
            body.forceActivationState(DISABLE_DEACTIVATION);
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
        b.prevPos = b.currPos = b.seenPos;
        b.prevRot = b.currRot = b.seenRot;
        for (ColliderRecord* c : b.triggers) {
            c->local = objectPose.inverseTimes(ShapeFrame(*c));
            c->object->setWorldTransform(objectPose * c->local);
        }
        for (JointRecord* j : b.joints)
            MarkJoint(*j);
    }

    void DetachJoint(JointRecord& j) {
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

    // Anchor of a body's object (local, scaled with it) in the body's centre-of-mass frame.
    static btVector3 AnchorInBody(const BodyRecord& b, Vector3 anchor) {
        const Vector3 scaled = Vector3::Scale(anchor, b.rb->transform().lossyScale());
        return b.com.invXform(ToBt(scaled));
    }

    void RebuildJoint(JointRecord& j) {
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
        if (j.kind == JointRecord::Kind::Hinge) j.axis = static_cast<HingeJoint&>(joint).axis;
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
            joint.connectedAnchor = other != nullptr
                                        ? other->transform().InverseTransformPoint(worldAnchor)
                                        : worldAnchor;
            j.configured = true;
        }
        j.connectedAnchor = joint.connectedAnchor;
        j.a = a;
        j.b = b;
        a->joints.push_back(&j);
        if (b != nullptr) b->joints.push_back(&j);
        j.linked = true;
        if (j.kind == JointRecord::Kind::Hinge) {
            const Vector3 axisWorld = joint.transform().TransformDirection(
                j.axis.Normalized() == Vector3::Zero() ? Vector3::Right() : j.axis.Normalized());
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

    void Flush() {
        if (dirtyColliders.empty() && dirtyBodies.empty() && dirtyJoints.empty() &&
            retiredColliders.empty() && retiredBodies.empty() && retiredJoints.empty() &&
            retiredShapes.empty() && retiredMeshes.empty()) {
            return;
        }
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

    // ---- per-step checks -----------------------------------------------------------------

    void DetectChanges() {
        std::array<std::uint32_t, LayerMask::kLayerCount> before = matrix;
        ReadMatrix();
        if (before != matrix) {
            for (auto& c : colliders) {
                if (c->inWorld) DropPairs(c->object.get());
            }
            for (auto& b : bodies) {
                if (b->inWorld) DropPairs(b->body.get());
            }
        }
        for (auto& bp : bodies) {
            BodyRecord& b = *bp;
            if (b.queued) continue;
            if (std::max(b.rb->mass, kMinMass) != b.mass || b.rb->isKinematic != b.kinematic) {
                MarkBody(b);
            } else if (b.inWorld) {
                ApplyMotion(b, false);
            }
        }
        for (auto& cp : colliders) {
            ColliderRecord& r = *cp;
            if (r.queued) continue;
            const Transform& t = r.collider->transform();
            const Vector3 scale = t.lossyScale();
            const ShapeParams params = ParamsOf(r);
            if (!(params == r.params)) {
                MarkCollider(r, true);
                continue;
            }
            if (!(scale == r.scale)) {
                if (r.kind == ColliderRecord::Kind::Mesh && r.mesh != nullptr) {
                    r.scale = scale;
                    r.mesh->SetScale(Abs(scale));
                    MarkCollider(r, false);
                } else {
                    MarkCollider(r, true);
                }
                continue;
            }
            if (r.collider->isTrigger != r.trigger || ChainHash(t) != r.chain) {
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
        for (auto& jp : joints) {
            JointRecord& j = *jp;
            if (j.queued) continue;
            const Joint& joint = *j.joint;
            bool changed = joint.GetComponent<Rigidbody>() != j.ownBody ||
                           !(joint.connectedBody == j.connected) || !(joint.anchor == j.anchor) ||
                           joint.autoConfigureConnectedAnchor != j.autoConfigure ||
                           joint.enableCollision != j.enableCollision ||
                           (!j.autoConfigure && !(joint.connectedAnchor == j.connectedAnchor));
            if (j.kind == JointRecord::Kind::Hinge) {
                changed = changed || !(static_cast<const HingeJoint&>(joint).axis == j.axis);
            }
            // A link waiting for a body that has now joined the world.
            if (!j.linked && j.ownBody != nullptr && j.ownBody->record_ != nullptr) {
                Rigidbody* other = joint.connectedBody.get();
                changed = changed || other == nullptr || other->record_ != nullptr;
            }
            if (changed) MarkJoint(j);
        }
    }

    void SyncBodies(bool consumeMoves) {
        for (auto& bp : bodies) {
            BodyRecord& b = *bp;
            if (!b.inWorld) continue;
            btRigidBody& body = *b.body;
            const Transform& t = b.rb->transform();
            const Vector3 p = t.position();
            const Quaternion q = t.rotation();
            if (b.kinematic) {
                const Vector3 tp = b.hasMovePos ? b.movePos : p;
                const Quaternion tq = b.hasMoveRot ? b.moveRot : q;
                body.setWorldTransform(Pose(tp, tq) * b.com);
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

    void FollowBody(ColliderRecord& r) {
        const BodyRecord& b = *r.body;
        if (!b.inWorld) return;
        r.object->setWorldTransform(b.body->getWorldTransform() * b.com.inverse() * r.local);
    }

    void SyncColliders() {
        for (auto& cp : colliders) {
            ColliderRecord& r = *cp;
            if (r.inWorld) {
                if (r.body != nullptr) {
                    // A trigger on another object than its body may move relative to it.
                    if (&r.collider->gameObject() != &r.body->rb->gameObject()) {
                        const btTransform rel =
                            ObjectPose(r.body->rb->transform()).inverseTimes(ShapeFrame(r));
                        if (!NearlyEqual(rel, r.local)) r.local = rel;
                    }
                    FollowBody(r);
                    continue;
                }
                const Transform& t = r.collider->transform();
                const Vector3 p = t.position();
                const Quaternion q = t.rotation();
                if (p == r.seenPos && q == r.seenRot) continue;
                r.seenPos = p;
                r.seenRot = q;
                r.object->setWorldTransform(ShapeFrame(r));
                world.updateSingleAabb(r.object.get());
                WakeAround(*r.object);
                continue;
            }
            // A collider carried by a body, on another object that may move relative to it.
            if (r.body == nullptr || !r.body->inWorld || r.childIndex < 0 ||
                &r.collider->gameObject() == &r.body->rb->gameObject()) {
                continue;
            }
            BodyRecord& b = *r.body;
            const btTransform rel = ObjectPose(b.rb->transform()).inverseTimes(ShapeFrame(r));
            if (NearlyEqual(rel, r.local)) continue;
            r.local = rel;
            b.compound->updateChildTransform(r.childIndex, b.com.inverse() * rel, true);
            world.updateSingleAabb(b.body.get());
        }
    }

    // Wakes the bodies touching or overlapping o (a static object that moved or changed).
    void WakeAround(const btCollisionObject& o) {
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        WakeBox(lo, hi, nullptr);
    }

    void WakeBox(const btVector3& lo, const btVector3& hi, const btCollisionObject* clearWith) {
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

    // Awake and faster than it may be to fall asleep.
    static bool Moving(const btRigidBody& r) {
        const btScalar lin = r.getLinearSleepingThreshold();
        const btScalar ang = r.getAngularSleepingThreshold();
        return r.isActive() && (r.getLinearVelocity().length2() > lin * lin ||
                                r.getAngularVelocity().length2() > ang * ang);
    }

    void ApplySprings(float dt) {
        for (auto& jp : joints) {
            JointRecord& j = *jp;
            if (!j.linked || j.kind != JointRecord::Kind::Spring || j.a == nullptr) continue;
            const auto& spring = static_cast<const SpringJoint&>(*j.joint);
            btRigidBody& a = *j.a->body;
            btRigidBody* b = j.b != nullptr ? j.b->body.get() : nullptr;
            const std::array<float, 5> settings = {spring.spring, spring.damper, spring.minDistance,
                                                   spring.maxDistance, spring.tolerance};
            if (settings != j.springSettings) {
                j.springSettings = settings;
                a.activate(true);
                if (b != nullptr) b->activate(true);
            }
            // Two ends at rest stay at rest: a spring that only holds a weight must not keep
            // waking them, or neither would ever sleep.
            if (!a.isActive() && (b == nullptr || !b->isActive())) continue;
            const btVector3 pa = a.getWorldTransform() * AnchorInBody(*j.a, j.anchor);
            const btVector3 pb =
                b != nullptr ? b->getWorldTransform() * AnchorInBody(*j.b, j.connectedAnchor)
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

    // ---- after the step ------------------------------------------------------------------

    void SortBodies() {
        order.clear();
        for (auto& bp : bodies) {
            if (!bp->inWorld) continue;
            bp->depth = DepthOf(bp->rb->transform());
            order.push_back(bp.get());
        }
        std::sort(order.begin(), order.end(), [](const BodyRecord* x, const BodyRecord* y) {
            return x->depth != y->depth ? x->depth < y->depth : x->index < y->index;
        });
    }

    void WriteBack() {
        SortBodies();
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
        for (BodyRecord* bp : order) {
            bp->seenPos = bp->rb->transform().position();
            bp->seenRot = bp->rb->transform().rotation();
        }
        for (auto& cp : colliders) {
            if (cp->inWorld && cp->body != nullptr) FollowBody(*cp);
        }
    }

    void Interpolate() {
        if (interpolating == 0) return;
        const float dt = Time::fixedDeltaTime();
        const float alpha = Mathf::Clamp01((Time::time() - Time::fixedTime()) / dt);
        for (BodyRecord* bp : order) {
            BodyRecord& b = *bp;
            if (b.rb == nullptr || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
            Vector3 p = b.currPos;
            Quaternion q = b.currRot;
            switch (b.rb->interpolation) {
                case RigidbodyInterpolation::None:
                    break;
                case RigidbodyInterpolation::Interpolate:
                    p = Vector3::LerpUnclamped(b.prevPos, b.currPos, alpha);
                    q = Quaternion::Slerp(b.prevRot, b.currRot, alpha);
                    break;
                case RigidbodyInterpolation::Extrapolate: {
                    const btScalar ahead = alpha * dt;
                    const btVector3 v = b.body->getLinearVelocity();
                    const btVector3 w = b.body->getAngularVelocity();
                    p = b.currPos + FromBt(v) * ahead;
                    const btScalar angle = w.length() * ahead;
                    if (angle > 1e-6f) {
                        q = (Quaternion::AngleAxis(angle * Mathf::Rad2Deg, FromBt(w)) * b.currRot)
                                .Normalized();
                    }
                    break;
                }
            }
            Transform& t = b.rb->transform();
            t.SetPositionAndRotation(p, q);
        }
        for (BodyRecord* bp : order) {
            if (bp->rb == nullptr || !bp->inWorld) continue;
            bp->seenPos = bp->rb->transform().position();
            bp->seenRot = bp->rb->transform().rotation();
        }
    }

    ColliderRecord* ColliderOf(const btCollisionObject* o, int index) const {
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

    static btVector3 VelocityOf(const ColliderRecord& r) {
        return r.body != nullptr && r.body->inWorld ? r.body->preStepVelocity : btVector3(0, 0, 0);
    }

    void CollectEvents() {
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
            const bool now =
                t.trigger ? t.minDistance < 0.0f : (t.minDistance < kTouchDistance || was);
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
        nextTouching.erase(std::unique(nextTouching.begin(), nextTouching.end()),
                           nextTouching.end());
        touching.swap(nextTouching);
    }

    static GameObject* BodyObject(const Ref<Rigidbody>& body) {
        Rigidbody* rb = body.get();
        return rb != nullptr ? &rb->gameObject() : nullptr;
    }

    static void SendTrigger(GameObject* go, const Ref<Collider>& other) {
        SendTo(go, [&](Component& c) {
            if (Collider* o = other.get()) c.OnTriggerEnter(*o);
        });
    }

    static Collision MakeCollision(const Event& e, bool sideA) {
        Collision col;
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
        col.contacts.reserve(static_cast<std::size_t>(e.count));
        for (int k = 0; k < e.count; ++k) {
            const Event::Point& p = e.points[k];
            ContactPoint cp;
            cp.point = (p.onA + p.onB) * 0.5f;
            cp.normal = sideA ? p.normalOnB : -p.normalOnB;
            cp.separation = p.distance;
            cp.thisCollider = self.get();
            cp.otherCollider = other.get();
            col.contacts.push_back(cp);
        }
        return col;
    }

    static void SendCollision(GameObject* go, const Event& e, bool sideA) {
        SendTo(go, [&](Component& c) {
            const Ref<Collider>& other = sideA ? e.b : e.a;
            if (!other) return;
            c.OnCollisionEnter(MakeCollision(e, sideA));
        });
    }

    void DeliverEvents() {
        if (events.empty()) return;
        // Hooks may add or remove physics components; the events were taken out beforehand.
        std::vector<Event> pending;
        pending.swap(events);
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
                        SendCollision(own, e, sideA);
                        if (bodyObject != own && self) SendCollision(bodyObject, e, sideA);
                    }
                }
            }
        }
    }

    void Step(float dt) {
        DetectChanges();
        Flush();
        SyncBodies(true);
        SyncColliders();
        ApplySprings(dt);
        for (auto& bp : bodies) {
            if (!bp->inWorld) continue;
            bp->preStepVelocity = bp->body->getLinearVelocity();
            bp->activeBeforeStep = bp->body->isActive();
        }
        world.stepSimulation(dt, 0, dt);
        WriteBack();
        CollectEvents();
    }

    void ForgetPairs(std::uint64_t id) {
        touching.erase(std::remove_if(touching.begin(), touching.end(),
                                      [id](const PairKey& k) { return k.a == id || k.b == id; }),
                       touching.end());
    }

    // The body's record with its settings applied, or null when it is not in the world.
    BodyRecord* Live(Rigidbody& rb) {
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

    // ---- queries -------------------------------------------------------------------------

    struct Filter {
        int mask = Physics::kAllLayers;
        bool triggers = true;
        const GameObject* ignore = nullptr;

        bool AcceptsObject(const btCollisionObject* o) const {
            if (o->getUserIndex() == physics_detail::kColliderObject) {
                return Accepts(static_cast<const ColliderRecord*>(o->getUserPointer()));
            }
            if (o->getUserIndex() == physics_detail::kBodyObject) {
                return (mask & static_cast<const BodyRecord*>(o->getUserPointer())->childLayers) !=
                       0;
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

    static void FillHit(const ColliderRecord& r, const btVector3& point, const btVector3& normal,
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
        const Impl* impl = nullptr;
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

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.AcceptsObject(
                static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const int child =
                r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderRecord* rec = impl->ColliderOf(r.m_collisionObject, child);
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
                    if (distance < slots[i].distance)
                        FillHit(rec, point, normal, distance, slots[i]);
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

    // The ray clipped to the world's bounds: Bullet measures hits as a fraction of the ray, so
    // an endless ray would lose all precision.
    bool ClipRay(Vector3 origin, Vector3 direction, float maxDistance, btVector3& from,
                 btVector3& to, float& length) const {
        const Vector3 dir = direction.Normalized();
        if (dir == Vector3::Zero() || !(maxDistance > 0.0f)) return false;
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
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
        const Impl* impl = nullptr;
        Filter filter;
        const btCollisionObject* probe = nullptr;
        std::vector<Collider*>* all = nullptr;
        Collider** buffer = nullptr;
        int capacity = 0;
        int count = 0;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.AcceptsObject(
                static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }

        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            if (cp.getDistance() >= 0.0f) return 0;
            const bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other =
                probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            const ColliderRecord* rec = impl->ColliderOf(other, probeFirst ? index1 : index0);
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
    };

    struct Candidates : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*>* out = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };

    struct SweepCollector : btCollisionWorld::ClosestConvexResultCallback {
        const Impl* impl = nullptr;
        Filter filter;
        const ColliderRecord* best = nullptr;

        SweepCollector(const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.AcceptsObject(
                static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normalInWorld) override {
            const int child =
                r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderRecord* rec = impl->ColliderOf(r.m_hitCollisionObject, child);
            if (!filter.Accepts(rec)) return m_closestHitFraction;
            best = rec;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
    };
};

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

void PhysicsWorld::Render() {
    if (impl_ != nullptr) impl_->Interpolate();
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

void PhysicsWorld::SyncTransforms() {
    if (impl_ == nullptr) return;
    impl_->DetectChanges();
    impl_->Flush();
    impl_->SyncBodies(false);
    impl_->SyncColliders();
}

// ---- component hooks -------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (impl_ == nullptr || rb.record_ != nullptr) return;
    auto record = std::make_unique<BodyRecord>();
    record->rb = &rb;
    record->index = impl_->bodies.size();
    record->kinematic = rb.isKinematic;
    rb.record_ = record.get();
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
    BodyRecord* b = rb.record_;
    if (b->inWorld) {
        rb.velocity_ = FromBt(b->body->getLinearVelocity());
        rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
        rb.sleeping_ = b->body->getActivationState() == ISLAND_SLEEPING;
        w.world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    const std::vector<JointRecord*> linked = b->joints;
    for (JointRecord* j : linked) {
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
    const std::size_t index = b->index;
    std::unique_ptr<BodyRecord> owned = TakeAt(w.bodies, index);
    w.retiredBodies.push_back(std::move(owned));
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (impl_ == nullptr || c.record_ != nullptr) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &c;
    record->id = c.GetInstanceID();
    if (dynamic_cast<BoxCollider*>(&c) != nullptr) {
        record->kind = ColliderRecord::Kind::Box;
    } else if (dynamic_cast<SphereCollider*>(&c) != nullptr) {
        record->kind = ColliderRecord::Kind::Sphere;
    } else if (dynamic_cast<CapsuleCollider*>(&c) != nullptr) {
        record->kind = ColliderRecord::Kind::Capsule;
    } else if (dynamic_cast<MeshCollider*>(&c) != nullptr) {
        record->kind = ColliderRecord::Kind::Mesh;
    } else {
        assert(false && "unknown collider type");
        return;
    }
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

void PhysicsWorld::MeshChanged(MeshCollider& mc, const Bounds* region) {
    if (impl_ == nullptr || mc.record_ == nullptr) return;
    Impl& w = *impl_;
    ColliderRecord& r = *mc.record_;
    const Mesh* mesh = mc.sharedMesh();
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
    const Matrix4x4 toWorld = mc.transform().localToWorldMatrix();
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

void PhysicsWorld::AddJoint(Joint& joint) {
    if (impl_ == nullptr || joint.record_ != nullptr) return;
    auto record = std::make_unique<JointRecord>();
    record->joint = &joint;
    record->kind = dynamic_cast<HingeJoint*>(&joint) != nullptr ? JointRecord::Kind::Hinge
                                                                : JointRecord::Kind::Spring;
    record->index = impl_->joints.size();
    joint.record_ = record.get();
    impl_->MarkJoint(*record);
    impl_->joints.push_back(std::move(record));
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (impl_ == nullptr || joint.record_ == nullptr) return;
    Impl& w = *impl_;
    JointRecord* j = joint.record_;
    w.DetachJoint(*j);
    j->joint = nullptr;
    joint.record_ = nullptr;
    const std::size_t index = j->index;
    std::unique_ptr<JointRecord> owned = TakeAt(w.joints, index);
    w.retiredJoints.push_back(std::move(owned));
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

// ---- body state ------------------------------------------------------------------------------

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
    b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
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
    b->body->setAngularVelocity(ToBt(w) * b->body->getAngularFactor());
    b->body->activate(true);
}

Vector3 PhysicsWorld::BodyPosition(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.transform().position();
    if (b->hasMovePos) return b->movePos;
    return FromBt((b->body->getWorldTransform() * b->com.inverse()).getOrigin());
}

Quaternion PhysicsWorld::BodyRotation(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.transform().rotation();
    if (b->hasMoveRot) return b->moveRot;
    return FromBt((b->body->getWorldTransform() * b->com.inverse()).getRotation()).Normalized();
}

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
    body.activate(true);
    const btVector3 f = ToBt(v);
    if (!torque) {
        switch (mode) {
            case ForceMode::Force:
                body.applyCentralForce(f);
                break;
            case ForceMode::Acceleration:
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
    return b->body->getActivationState() == ISLAND_SLEEPING;
}

Vector3 PhysicsWorld::BodyCenterOfMass(Rigidbody& rb) {
    BodyRecord* b = impl_ != nullptr ? impl_->Live(rb) : nullptr;
    if (b == nullptr) return rb.transform().position();
    return FromBt(b->body->getCenterOfMassPosition());
}

// ---- queries ---------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           bool hitTriggers, RaycastHit* hit) {
    if (impl_ == nullptr) return false;
    Impl& w = *impl_;
    w.Flush();
    Impl::RayCollector ray;
    if (!w.ClipRay(origin, direction, maxDistance, ray.from, ray.to, ray.length)) return false;
    ray.impl = &w;
    ray.filter.mask = layerMask;
    ray.filter.triggers = hitTriggers;
    ray.closestOnly = true;
    w.world.rayTest(ray.from, ray.to, ray);
    if (ray.best == nullptr) return false;
    if (hit != nullptr) {
        btVector3 point;
        point.setInterpolate3(ray.from, ray.to, ray.m_closestHitFraction);
        Impl::FillHit(*ray.best, point, ray.bestNormal, ray.m_closestHitFraction * ray.length,
                      *hit);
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
    Impl::RayCollector ray;
    if (!w.ClipRay(origin, direction, maxDistance, ray.from, ray.to, ray.length)) return 0;
    ray.impl = &w;
    ray.filter.mask = layerMask;
    ray.filter.triggers = hitTriggers;
    ray.closestOnly = false;
    ray.all = all;
    ray.buffer = results;
    ray.capacity = capacity;
    const std::size_t before = all != nullptr ? all->size() : 0;
    w.world.rayTest(ray.from, ray.to, ray);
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
    Impl::ContactCollector collector;
    collector.impl = &w;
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
            w.world.contactTest(&w.queryObject, collector);
            break;
        }
        case OverlapShape::Box: {
            btBoxShape box(ToBt(Vector3::Max(Abs(halfExtents), Vector3(1e-4f, 1e-4f, 1e-4f))));
            w.queryObject.setCollisionShape(&box);
            w.queryObject.setWorldTransform(Pose(center, orientation.Normalized()));
            w.world.contactTest(&w.queryObject, collector);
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
            Impl::Candidates found;
            found.out = &w.candidates;
            w.broadphase.aabbTest(lo, hi, found);
            for (const btCollisionObject* o : w.candidates) {
                if (!collector.filter.AcceptsObject(o)) continue;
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
                w.world.contactPairTest(&w.queryObject, const_cast<btCollisionObject*>(o),
                                        collector);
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
        Impl::RayCollector ray;
        ray.impl = &w;
        ray.filter.mask = layerMask;
        ray.filter.triggers = false;
        ray.filter.ignore = ignoreRoot;
        ray.from = ToBt(from);
        ray.to = ToBt(to);
        ray.length = length;
        w.world.rayTest(ray.from, ray.to, ray);
        if (ray.best == nullptr) return false;
        if (hit != nullptr) {
            btVector3 point;
            point.setInterpolate3(ray.from, ray.to, ray.m_closestHitFraction);
            Impl::FillHit(*ray.best, point, ray.bestNormal, ray.m_closestHitFraction * length,
                          *hit);
        }
        return true;
    }
    btSphereShape sphere(radius);
    const btTransform a = Pose(from, Quaternion::Identity());
    const btTransform b = Pose(to, Quaternion::Identity());
    Impl::SweepCollector sweep(a.getOrigin(), b.getOrigin());
    sweep.impl = &w;
    sweep.filter.mask = layerMask;
    sweep.filter.triggers = false;
    sweep.filter.ignore = ignoreRoot;
    w.world.convexSweepTest(&sphere, a, b, sweep);
    if (sweep.best == nullptr || !sweep.hasHit()) return false;
    if (hit != nullptr) {
        Impl::FillHit(*sweep.best, sweep.m_hitPointWorld, sweep.m_hitNormalWorld,
                      sweep.m_closestHitFraction * length, *hit);
    }
    return true;
}

}  // namespace engine
