#pragma once

// Internal to the physics layer: included by engine/physics .cpp files only.

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

class btCollisionDispatcher;
class btCollisionConfiguration;
class btPersistentManifold;

namespace engine::physics_detail {

// Contacts of a sphere, a capsule or a box with a sand heightfield, in place of Bullet's general
// convex-against-concave path. For spheres and capsules the cells under the shape are culled by
// their height range against the shape's lowest reach over each cell before any triangle is
// looked at; the triangles left get exactly the test Bullet's own path gives them, in the same
// order and into one manifold, so the contacts are the same. A trigger stops at its first
// overlapping triangle: it needs to know that it overlaps, not where. A box touches the sand at
// its corners and where sand vertices poke into it, features that stay put while it rests.
class SandContactAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    SandContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                         const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1, bool swapped);
    ~SandContactAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

    // Makes dispatcher use this algorithm for spheres, capsules and boxes against heightfields (own
    // true) or Bullet's own path (false); pairs that already met keep their algorithm until
    // their pair is cleaned.
    static void Install(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                        bool own);

private:
    btPersistentManifold* manifold_ = nullptr;
    bool swapped_ = false;
};

}  // namespace engine::physics_detail
