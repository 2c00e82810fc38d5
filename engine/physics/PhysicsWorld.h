#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class Collider;
class Joint;

// The simulation behind the physics components, as an engine module. Each fixed step it takes
// in what changed (components, fields, transforms, scales, layers), steps the world once by dt,
// writes the bodies' poses to their transforms, then delivers trigger-enter and contact-begin
// notifications. Render writes interpolated poses for interpolating bodies. Physics::Install
// adds it; the components find it through Current().
class PhysicsWorld final : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The installed world, or null.
    static PhysicsWorld* Current();

    void FixedStep(float dt) override;
    void Render() override;
    void Shutdown() override;

    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // Spheres, capsules and boxes meet the sand through the world's own contact algorithm, and
    // rays through its own heightfield walk (true, the default), or both through Bullet's
    // general paths (false), to compare the two.
    void UseOwnSandContacts(bool own);
    // A step with every body asleep and nothing changed since the last two such steps leaves the
    // world as it found it, so Bullet is not stepped then (true, the default); false steps it
    // anyway, to compare the two.
    void SkipQuietSteps(bool skip);
    // Steps Bullet has simulated since the world was made (skipped quiet steps not counted).
    std::uint64_t simulatedSteps() const;

    // Builds what components added or changed since the last step (queries call it).
    void Flush();
    // Flush, then every check a step makes of fields, scales, layers and transforms.
    void SyncTransforms();

    // Queries; see Physics. hitTriggers is already resolved from the trigger mode.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                 bool hitTriggers, RaycastHit* hit);
    // Every collider's first hit: appended to all when given, else written to
    // results[0 .. capacity - 1] (the nearest ones). Sorted nearest first; returns the count.
    int RaycastMany(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                    bool hitTriggers, std::vector<RaycastHit>* all, RaycastHit* results,
                    int capacity);
    enum class OverlapShape { Sphere, Box, Circle2D };
    // Colliders overlapping a shape: a sphere (center, halfExtents.x as radius), a box, or the
    // X-Y circle (center.x/y, halfExtents.x as radius). Written like RaycastMany.
    int Overlap(OverlapShape shape, Vector3 center, Vector3 halfExtents, Quaternion orientation,
                int layerMask, bool hitTriggers, std::vector<Collider*>* all, Collider** results,
                int capacity);
    // A swept sphere (radius 0: a ray) from from to to against non-trigger colliders on the
    // mask, ignoring those of ignoreRoot and its children; the particle systems' collision.
    bool SphereCast(Vector3 from, Vector3 to, float radius, int layerMask,
                    const GameObject* ignoreRoot, RaycastHit* hit);

    // Engine internals for the physics components.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // A mesh collider was given its mesh again (changedLocalRegion: see MeshCollider).
    void MeshChanged(Collider& collider, const Bounds* changedLocalRegion);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    Rigidbody* AttachedBody(const Collider& collider);
    Bounds ColliderBounds(const Collider& collider);

    Vector3 BodyVelocity(Rigidbody& body);
    void SetBodyVelocity(Rigidbody& body, Vector3 velocity);
    Vector3 BodyAngularVelocity(Rigidbody& body);
    void SetBodyAngularVelocity(Rigidbody& body, Vector3 angularVelocity);
    Vector3 BodyPosition(Rigidbody& body);
    Quaternion BodyRotation(Rigidbody& body);
    void MoveBody(Rigidbody& body, const Vector3* position, const Quaternion* rotation);
    void AddBodyForce(Rigidbody& body, Vector3 force, ForceMode mode, bool torque);
    void SleepBody(Rigidbody& body);
    void WakeBody(Rigidbody& body);
    bool BodySleeping(Rigidbody& body);
    Vector3 BodyCenterOfMass(Rigidbody& body);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = true;
};

}  // namespace engine
