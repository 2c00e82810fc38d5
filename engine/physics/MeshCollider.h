#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

// A non-convex triangle-mesh collider for static scenery and kinematic bodies (a dynamic body
// does not collide through it). The shape follows the mesh only when the mesh is assigned
// again: assigning the same mesh after changing its vertices refits what changed, in time
// proportional to the change when the mesh is a regular grid in its local X/Z (the sand), and
// wakes the bodies over the changed area. A different mesh, or the same one with another vertex
// or triangle count, is built anew.
class MeshCollider final : public Collider {
public:
    Mesh* sharedMesh() const { return sharedMesh_.get(); }
    // Takes mesh (null: no shape) and follows its current data now.
    void SetSharedMesh(Ref<Mesh> mesh);
    // The same mesh again, when only vertices with local X/Z inside changedLocalRegion's X/Z
    // range have moved: the refit then skips comparing the rest of the mesh.
    void SetSharedMesh(Ref<Mesh> mesh, const Bounds& changedLocalRegion);

    ColliderShape DescribeShape() const override;

    static void Reflect(TypeBuilder<MeshCollider>& t);

private:
    Ref<Mesh> sharedMesh_;
};

}  // namespace engine
