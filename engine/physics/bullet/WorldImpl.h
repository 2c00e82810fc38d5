#pragma once

// Internal to the physics layer: the state behind PhysicsWorld, shared by its files, one per
// concern: WorldBodies.cpp (body records and their sync), WorldShapes.cpp (collider shapes and
// where they live), WorldJoints.cpp (springs and hinges), WorldEvents.cpp (contact and trigger
// events), WorldQueries.cpp (rays, overlaps, sweeps), WorldInterpolation.cpp (rendered poses
// between steps) and engine/physics/PhysicsWorld.cpp (the step and the change checks).

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/Collision.h"
#include "engine/physics/JointLink.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/MeshShape.h"

namespace engine {

class Transform;

namespace physics_detail {

// What a Bullet collision object stands for (its user index).
enum ObjectTag : int { kUntagged = 0, kColliderObject = 1, kBodyObject = 2 };

constexpr float kMinMass = 1e-4f;
// A contact begins once its surfaces come this close (metres); it lasts while Bullet keeps
// any point of the pair.
constexpr float kTouchDistance = 1e-3f;
// Bodies slower than this (m/s, and the matching spin) for two seconds fall asleep.
constexpr float kLinearSleep = 0.1f;
// Bullet's friction coefficient, which every collision object here keeps; Bullet multiplies a
// body's rolling friction by the other side's friction.
constexpr float kFriction = 0.5f;

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform Pose(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline int LayerBit(int layer) {
    return layer >= 0 && layer < LayerMask::kLayerCount ? static_cast<int>(1u << layer) : 0;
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

// Identifies a transform's chain of parents, to notice a collider moved under another body.
std::size_t ChainHash(const Transform& t);

struct BodyRecord;
struct JointRecord;

// The world's side of one collider: its shape, where it lives (own object or a body's compound)
// and the values it was built from, to notice changes.
struct ColliderRecord {
    Collider* collider = nullptr;
    std::size_t index = 0;
    std::uint64_t id = 0;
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
    ColliderShape params;
    Vector3 scale{1, 1, 1};
    bool trigger = false;
    int layer = 0;
    std::size_t chain = 0;
    // Shape frame in the body object's frame (unscaled), for colliders carried by a body.
    btTransform local = btTransform::getIdentity();
    // Transform pose at the last sync (static colliders).
    Vector3 seenPos;
    Quaternion seenRot;
    // A trigger carried by a body was moved since the last step began.
    bool followMoved = false;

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
    float rollingResistance = -1.0f;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int layer = 0;
    int childLayers = 0;
    // Transform pose last written or read, to tell a move from outside.
    Vector3 seenPos;
    Quaternion seenRot;
    // Object pose a kinematic body was last put at in Bullet.
    Vector3 placedPos;
    Quaternion placedRot;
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
    // The nearest body above this one in the hierarchy, as of the last sort; null when none.
    BodyRecord* parentBody = nullptr;
    // Its rendered pose was written in this render (directly or through parentBody).
    bool shown = false;
};

// The world's side of one joint: the bodies it links and, for a hinge, its Bullet constraint
// (springs are forces applied each step).
struct JointRecord {
    Joint* joint = nullptr;
    std::size_t index = 0;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    bool linked = false;
    bool dirty = true;
    bool queued = false;
    bool unlinkedPair = false;
    // Values the link was made from.
    JointLink link;
    Ref<Rigidbody> connected;
    Rigidbody* ownBody = nullptr;
    Vector3 anchor;
    Vector3 connectedAnchor;
    bool autoConfigure = true;
    bool enableCollision = false;
    bool configured = false;
    // The spring's settings at the last step, to wake its bodies when they change.
    JointLink springSettings;
};

// The collider a contact or query hit on o stands for; index is the compound child (or -1).
ColliderRecord* ColliderOf(const btCollisionObject* o, int index);
// The body record a collision object belongs to, or null for static scenery.
BodyRecord* BodyOfObject(const btCollisionObject* o);
// Bullet's contact-added hook (gContactAddedCallback): contacts with a mesh collider's
// triangles lose the bumps of internal edges.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1);

}  // namespace physics_detail

// The Bullet world and the records of every physics component in it.
struct PhysicsWorld::Impl {
    using BodyRecord = physics_detail::BodyRecord;
    using ColliderRecord = physics_detail::ColliderRecord;
    using JointRecord = physics_detail::JointRecord;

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
    std::vector<std::unique_ptr<physics_detail::MeshShape>> retiredMeshes;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> unlinked;
    // Bodies asleep on a body that was built again, to wake after the next step if it left them
    // asleep (WakeTouching).
    std::vector<BodyRecord*> wakeAfterStep;
    // The collision matrix as of ProjectSettings::layerMatrixVersion() == matrixVersion.
    std::array<std::uint32_t, LayerMask::kLayerCount> matrix{};
    std::uint64_t matrixVersion = 0;
    // Transform::changeStamp() when every transform was last compared with the records (or
    // written by the world itself right after such a comparison); while it still holds, no
    // transform has moved, scaled or changed parent since.
    std::uint64_t transformStamp = 0;
    bool transformsSeen = false;
    // Transform::hierarchyStamp() when the colliders' parent chains were last compared.
    std::uint64_t chainStamp = 0;
    // Grows whenever a Rigidbody joins or leaves the world; jointBodies is its value when the
    // joints last looked for the body on their own object.
    std::uint64_t bodiesVersion = 0;
    std::uint64_t jointBodies = ~std::uint64_t{0};
    int interpolating = 0;
    // Quiet steps. A step that begins with every body asleep, no trigger meeting anything and
    // nothing changed since the last step changes nothing that can be seen: the bodies keep their
    // poses, their velocities are zero after the first such step and their predicted poses
    // repeat after the second, no pair reaches the narrow phase, so no contact or trigger
    // starts or ends. After two of them in a row the next ones are not simulated, until
    // something reaches the world (disturbed) or a body or trigger is awake.
    bool skipQuiet = true;
    // Rays meet the sand through SandRaycast (true) or Bullet's heightfield walk (false);
    // UseOwnSandContacts sets both paths at once.
    bool ownSandRays = true;
    bool disturbed = true;
    int quietSteps = 0;
    std::uint64_t simulated = 0;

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
    // Lists DeliverEvents trades with events and lends to the collisions it sends, so that
    // delivering allocates only while they grow.
    std::vector<Event> spareEvents;
    std::vector<ContactPoint> spareContacts;
    // Bodies in the world, parents before children; sorted again when bodies join or leave the
    // world or some parent changes (Transform::hierarchyStamp() != orderStamp).
    std::vector<BodyRecord*> order;
    bool orderDirty = true;
    std::uint64_t orderStamp = 0;

    // Query scratch.
    btCollisionObject queryObject;
    btSphereShape querySphere{1.0f};
    // Stands for one child of a body's compound in a pair test.
    btCollisionObject queryChild;
    std::vector<const btCollisionObject*> candidates;

    Impl();
    ~Impl();

    // PhysicsWorld.cpp: the step, the pair filter and the checks for what changed.
    void Step(float dt);
    void Flush();
    void DetectChanges();
    bool TransformsUnchanged() const;
    // Whether t (or a parent) may have moved, scaled or changed parent since the last look.
    bool Moved(const Transform& t) const {
        return !transformsSeen || t.ChangedSince(transformStamp);
    }
    void NoteTransformsSeen();
    void ReadMatrix();
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
    void DropPairs(btCollisionObject* o);
    bool Quiet(bool bodyAwake) const;

    // WorldBodies.cpp
    void MarkBody(BodyRecord& b);
    void RebuildBody(BodyRecord& b);
    void MassProperties(BodyRecord& b);
    void ApplyMotion(BodyRecord& b, bool force);
    void DetectBodyChanges();
    void SyncBodies(bool consumeMoves, bool transformsMoved);
    void SortBodies();
    void WriteBack();
    BodyRecord* Live(Rigidbody& rb);

    // WorldShapes.cpp
    void MarkCollider(ColliderRecord& r, bool shape);
    void BuildShape(ColliderRecord& r);
    BodyRecord* FindBody(const Collider& c) const;
    void Detach(ColliderRecord& r);
    void Place(ColliderRecord& r);
    void DetectColliderChanges(bool transformsMoved);
    void SyncColliders(bool transformsMoved);
    void FollowBody(ColliderRecord& r);
    void SleepTriggersWithBodies();
    void WakeAround(const btCollisionObject& o);
    void WakeTouching(const btCollisionObject& o, bool now);
    void WakeLeftAsleep();
    void WakeBox(const btVector3& lo, const btVector3& hi, const btCollisionObject* clearWith);
    static btTransform ObjectPose(const Transform& t);
    static btTransform ShapeFrame(const ColliderRecord& r);
    static btScalar VolumeOf(const ColliderRecord& r);
    static btVector3 InertiaOf(const ColliderRecord& r, btScalar m);

    // WorldJoints.cpp
    void MarkJoint(JointRecord& j);
    void DetachJoint(JointRecord& j);
    void WakeLinked(const JointRecord& j, const BodyRecord* gone);
    void RebuildJoint(JointRecord& j);
    void DetectJointChanges();
    void ApplySprings(float dt);
    static btVector3 AnchorInBody(const BodyRecord& b, Vector3 anchor);

    // WorldEvents.cpp
    void CollectEvents();
    void DeliverEvents();
    void ForgetPairs(std::uint64_t id);

    // WorldInterpolation.cpp
    void Interpolate();
};

}  // namespace engine
