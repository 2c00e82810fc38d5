/*
 * Answers physics queries and settings by passing them to the current PhysicsWorld, and sends
 * particle hits to components. Install creates that world; without one, queries find nothing,
 * setters do nothing and getters give defaults. Each query turns its trigger option into a plain
 * yes or no with HitTriggers. Variants that return a vector and those that fill a caller's buffer
 * share one world call, which takes a vector or an array with its capacity and gets null for the
 * other.
 */
#include "engine/physics/Physics.h"

#include <memory>

#include "engine/core/ComponentSnapshot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

// Settles whether a query sees triggers: an explicit choice wins, and UseGlobal leaves the switch
// to use the world's own setting.
bool HitTriggers(const PhysicsWorld& w, QueryTriggerInteraction triggers) {
    switch (triggers) {
        case QueryTriggerInteraction::Ignore:
            return false;
        case QueryTriggerInteraction::Collide:
            return true;
        case QueryTriggerInteraction::UseGlobal:
            break;
    }
    return w.queriesHitTriggers();
}

void SendParticleHit(GameObject& receiver, GameObject& other) {
    // The components are listed up front and held by Ref, because a callback may add or destroy
    // components, or destroy either object, while the loop runs.
    const ComponentSnapshot targets(receiver);
    const Ref<GameObject> otherRef(other);
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        GameObject* o = otherRef.get();
        // Checked anew for each component, since an earlier callback may have destroyed or
        // disabled it; once other is gone, the remaining ones are skipped too.
        if (c == nullptr || o == nullptr || !Lifecycle::Awoken(*c) || !c->isActiveAndEnabled()) {
            continue;
        }
        c->OnParticleCollision(*o);
    }
}

}  // namespace

// Types are registered on every call, but the world and the particle hook are set up only when no
// PhysicsWorld module exists, so a repeated call adds no second world.
void Physics::Install() {
    RegisterPhysicsTypes();
    if (Engine::GetModule<PhysicsWorld>() != nullptr) return;
    Engine::AddModule(std::make_unique<PhysicsWorld>());
    ParticleSystem::SetCollisionHook(
        [](const ParticleSystem::CollisionQuery& q, ParticleSystem::CollisionHit& out) {
            // Looked up at each query rather than captured, so the hook reports no hit when there
            // is no current world.
            PhysicsWorld* w = PhysicsWorld::Current();
            if (w == nullptr) return false;
            RaycastHit hit;
            // Returning on a miss comes first because hit.collider is dereferenced right below.
            if (!w->SphereCast(q.from, q.to, q.radius, q.mask.value, q.system, &hit)) return false;
            out.object = &hit.collider->gameObject();
            out.point = hit.point;
            out.normal = hit.normal;
            return true;
        });
}

bool Physics::queriesHitTriggers() {
    const PhysicsWorld* w = PhysicsWorld::Current();
    return w == nullptr || w->queriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetQueriesHitTriggers(hit);
}

// Reads the world's gravity, or 9.81 downwards when there is none. SetGravity keeps nothing
// without a world: after setting (0, -5, 0) this still gives (0, -9.81, 0).
Vector3 Physics::gravity() {
    const PhysicsWorld* w = PhysicsWorld::Current();
    return w != nullptr ? w->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(Vector3 g) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w == nullptr) return false;
    return w->Raycast(origin, direction, maxDistance, layerMask, HitTriggers(*w, triggers), &hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

// Answers only whether something is hit: the null last argument asks the world for no details.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w == nullptr) return false;
    return w->Raycast(origin, direction, maxDistance, layerMask, HitTriggers(*w, triggers),
                      nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->RaycastMany(origin, direction, maxDistance, layerMask, HitTriggers(*w, triggers), &hits,
                       nullptr, 0);
    }
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Ray& ray, RaycastHit* results, int capacity, float maxDistance,
                             int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    // A null or empty buffer gives 0 even if the ray would hit something, so 0 alone does not
    // prove the way is clear.
    if (w == nullptr || results == nullptr || capacity <= 0) return 0;
    return w->RaycastMany(ray.origin, ray.direction, maxDistance, layerMask,
                          HitTriggers(*w, triggers), nullptr, results, capacity);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        // The world takes one extents vector whatever the shape, so a sphere gives its radius in
        // each component and needs no rotation.
        w->Overlap(PhysicsWorld::OverlapShape::Sphere, center, {radius, radius, radius},
                   Quaternion::Identity(), layerMask, HitTriggers(*w, triggers), &found, nullptr,
                   0);
    }
    return found;
}

int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, Collider** results, int capacity,
                                   int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w == nullptr || results == nullptr || capacity <= 0) return 0;
    return w->Overlap(PhysicsWorld::OverlapShape::Sphere, center, {radius, radius, radius},
                      Quaternion::Identity(), layerMask, HitTriggers(*w, triggers), nullptr,
                      results, capacity);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->Overlap(PhysicsWorld::OverlapShape::Box, center, halfExtents, orientation, layerMask,
                   HitTriggers(*w, triggers), &found, nullptr, 0);
    }
    return found;
}

int Physics::OverlapBox(Vector3 center, Vector3 halfExtents, std::vector<Collider*>& results,
                        Quaternion orientation, int layerMask, QueryTriggerInteraction triggers) {
    // Cleared before the world is looked up, so a caller reusing the vector does not see the last
    // query's colliders even when there is no world.
    results.clear();
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w == nullptr) return 0;
    return w->Overlap(PhysicsWorld::OverlapShape::Box, center, halfExtents, orientation, layerMask,
                      HitTriggers(*w, triggers), &results, nullptr, 0);
}

std::vector<Collider*> Physics::OverlapCircle2D(Vector2 point, float radius, int layerMask,
                                                QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        // The same call as for a sphere with another shape; the 2D point is widened to a Vector3
        // for it.
        w->Overlap(PhysicsWorld::OverlapShape::Circle2D, Vector3(point), {radius, radius, radius},
                   Quaternion::Identity(), layerMask, HitTriggers(*w, triggers), &found, nullptr,
                   0);
    }
    return found;
}

int Physics::OverlapCircle2DNonAlloc(Vector2 point, float radius, Collider** results, int capacity,
                                     int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w == nullptr || results == nullptr || capacity <= 0) return 0;
    return w->Overlap(PhysicsWorld::OverlapShape::Circle2D, Vector3(point),
                      {radius, radius, radius}, Quaternion::Identity(), layerMask,
                      HitTriggers(*w, triggers), nullptr, results, capacity);
}

// Tells both sides of a particle hit, first the object struck and then the particle system's
// object. source lives to the end of the function and so covers both rounds of callbacks.
void Physics::ReportParticleHit(GameObject& hitObject, GameObject& particleSystemObject) {
    const Ref<GameObject> system(particleSystemObject);
    const Ref<GameObject> hit(hitObject);
    const ParticleSystem::CollisionSourceScope source(&particleSystemObject);
    SendParticleHit(hitObject, particleSystemObject);
    // The first round may have destroyed either object, so both are looked up again through their
    // Refs before the second.
    if (GameObject* s = system.get(); s != nullptr && hit) SendParticleHit(*s, *hit.get());
}

}  // namespace engine
