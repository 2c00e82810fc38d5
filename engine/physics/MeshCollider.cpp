/*
 * Holds the mesh of a collider, tells the physics world whenever it is assigned, and describes it
 * as a Mesh shape.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Base<Collider>().Field("sharedMesh", &MeshCollider::sharedMesh_);
}

void MeshCollider::SetSharedMesh(Ref<Mesh> mesh) {
    sharedMesh_ = mesh;
    // The null region sets no limit on where the vertices may have changed.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->MeshChanged(*this, nullptr);
}

void MeshCollider::SetSharedMesh(Ref<Mesh> mesh, const Bounds& changedLocalRegion) {
    // Assigned before the world is told, so that DescribeShape already gives the new mesh during
    // the call.
    sharedMesh_ = mesh;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->MeshChanged(*this, &changedLocalRegion);
}

ColliderShape MeshCollider::DescribeShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = sharedMesh();
    return s;
}

}  // namespace engine
