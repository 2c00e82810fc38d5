#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {
template <class T>
class TypeBuilder;
class Mesh;
}  // namespace engine

namespace game {

// The sides of a sand plane's block, drawn only: four walls along the edges of the parent's
// SandSurface, from the surface down to its PlaneDeformer's floor, facing inwards, and flat
// undiggable sand reaching on past each walled edge. Undug sand hides the walls; a trench dug to
// an edge ends in one, cut into the block, instead of opening on the sky, and a screen narrower
// than the plane is tall sees sand past its top and bottom, not sky. Awake builds the mesh and
// gives it to the MeshFilter of the same object (a child of the plane, in the plane's own space);
// nothing collides with it. An edge in view with the sky beyond it is best left open (its flag
// false): a trench dug through it is then a notch.
class SandWalls : public engine::Component {
public:
    // Which edges get a wall: the plane's local -X, +X, -Z and +Z edges (the left, right, bottom
    // and top once the plane stands upright).
    bool left = true;
    bool right = true;
    bool bottom = true;
    bool top = true;

    SandWalls();
    ~SandWalls() override;

    // The walls along the chosen edges (left, right, bottom, top as above) of a plane of size
    // (local X by local Z, metres) centred on its origin, from local Y 0 down to floorY (below
    // 0), each facing the middle, and beyond each a strip of flat sand at local Y 0 facing +Y:
    // normals, uvs (0..1 over each quad) and triangles front-facing from the camera's side.
    // Null when a size is not above 0, floorY is not below 0 or no edge is chosen.
    static std::unique_ptr<engine::Mesh> Build(engine::Vector2 size, float floorY,
                                               const bool (&edges)[4]);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SandWalls>& t);

private:
    std::unique_ptr<engine::Mesh> mesh_;
};

}  // namespace game
