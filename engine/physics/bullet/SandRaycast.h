#pragma once

// Internal to the physics layer: included by engine/physics .cpp files only.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace engine::physics_detail {

// A ray against a sand heightfield, in place of Bullet's walk over every cell under the ray.
// The cells are visited in the ray's order, a cell whose height range the ray passes above or
// below is skipped without looking at its triangles, and the walk stops once a hit is nearer
// than the next cell. The triangles left get the test Bullet's own walk gives them, built the
// same way and reported to the callback the same way, so the closest hit is the same.
//
// Only for an object IsSandHeightfield takes (in release, any other does nothing).
void SandRaycast(const btCollisionObject& sand, const btVector3& fromWorld,
                 const btVector3& toWorld, btCollisionWorld::RayResultCallback& result);

// Whether the object's own shape is a sand heightfield with a grid of at least 2 x 2 heights,
// which SandRaycast can take; Bullet's ray test takes any other.
bool IsSandHeightfield(const btCollisionObject& object);

}  // namespace engine::physics_detail
