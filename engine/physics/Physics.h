#pragma once

#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders: as Physics::queriesHitTriggers says, never, or
// always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// One hit of a ray query. The pointers are valid until the objects are destroyed.
struct RaycastHit {
    // World point and unit surface normal where the ray meets the collider.
    Vector3 point;
    Vector3 normal;
    // Metres from the ray's origin.
    float distance = 0.0f;
    Collider* collider = nullptr;
    // The body the collider moves with, or null.
    Rigidbody* rigidbody = nullptr;
    // The body's transform, or the collider's when it has none.
    Transform* transform = nullptr;
};

// Queries against the physics world and its global settings. Queries see the colliders as of
// the last fixed step, plus colliders added or changed since (not transforms moved since; see
// SyncTransforms). Layer masks have bit n for layer n; a collider on a body counts with its own
// object's layer. Without an installed world every query finds nothing.
class Physics {
public:
    Physics() = delete;

    static constexpr int kIgnoreRaycastLayer = 1 << 2;
    static constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
    static constexpr int kAllLayers = ~0;

    // Adds the physics world to the engine (after Engine::Init, before scenes load) and
    // registers the physics component types. A second call does nothing.
    static void Install();

    // Whether UseGlobal queries report triggers; true by default, reset with each world.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // World gravity in m/s^2; (0, -9.81, 0) by default, reset with each world.
    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);

    // Applies every change of transforms and components to the world now, as a fixed step
    // would before simulating.
    static void SyncTransforms();

    // The closest hit along the ray within maxDistance metres; false (hit untouched) when none.
    // A zero direction finds nothing.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Whether anything is hit.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The first hit of every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // RaycastAll into results[0 .. capacity - 1] without touching the heap: the nearest
    // capacity hits, nearest first. Returns how many were written.
    static int RaycastNonAlloc(
        const Ray& ray, RaycastHit* results, int capacity, float maxDistance = Mathf::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders whose shapes overlap the sphere (world centre, radius in metres), each once.
    static std::vector<Collider*> OverlapSphere(
        Vector3 center, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // OverlapSphere into results[0 .. capacity - 1]; returns how many were written.
    static int OverlapSphereNonAlloc(
        Vector3 center, float radius, Collider** results, int capacity, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the box of halfExtents around center, turned by orientation.
    static std::vector<Collider*> OverlapBox(
        Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::Identity(),
        int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // OverlapBox into a list the caller keeps: cleared, then filled, so that a query made every
    // step allocates only while the list's capacity grows. Returns how many were found.
    static int OverlapBox(Vector3 center, Vector3 halfExtents, std::vector<Collider*>& results,
                          Quaternion orientation = Quaternion::Identity(),
                          int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders whose shape, projected onto the X-Y plane, comes within radius of point: z plays
    // no part, so a shape long along Z counts wherever its body lies in depth.
    static std::vector<Collider*> OverlapCircle2D(
        Vector2 point, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapCircle2DNonAlloc(
        Vector2 point, float radius, Collider** results, int capacity, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // A particle of the system on particleSystemObject hit hitObject: OnParticleCollision runs
    // on hitObject's components (with the system's object) and on the system object's
    // components (with hitObject), active and enabled ones only.
    static void ReportParticleHit(GameObject& hitObject, GameObject& particleSystemObject);
};

}  // namespace engine
