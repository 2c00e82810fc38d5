#pragma once

// Internal to the physics layer: included by engine/physics .cpp files only.

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <LinearMath/btVector3.h>

namespace engine::physics_detail {

// The internal-edge table of a heightfield's triangles, computed straight from the grid so that a
// dig can refresh only the triangles around it. Entries use the keys and angle conventions that
// btAdjustInternalEdgeContacts reads for btHeightfieldTerrainShape (part id 2x + t, triangle
// index z).
class HeightfieldEdgeInfo {
public:
    struct Grid {
        // width x length heights, row-major by z; read in place.
        const float* heights = nullptr;
        int width = 0;
        int length = 0;
        // The shape's local scaling: cell size along x and z, height factor along y.
        btVector3 scale{1, 1, 1};
        // Quad diagonal from (x, z) to (x + 1, z + 1) rather than (x + 1, z) to (x, z + 1).
        bool flipQuadEdges = false;
    };

    // Writes the entries of both triangles of every quad in [qx0, qx1] x [qz0, qz1] (clamped to
    // the grid), replacing what the map held for them.
    static void Compute(const Grid& grid, int qx0, int qx1, int qz0, int qz1,
                        btTriangleInfoMap& map);
};

}  // namespace engine::physics_detail
