#pragma once

// Internal to the physics layer: included by engine/physics .cpp files only.

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <LinearMath/btVector3.h>

namespace engine::physics_detail {

// The internal-edge table of a heightfield's triangles, computed straight from the grid one
// triangle at a time, so that a dig can refresh only what it changed. Entries use the keys and
// angle conventions that btAdjustInternalEdgeContacts reads for btHeightfieldTerrainShape (part id
// 2x + t, triangle index z).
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

    // Writes the entry of triangle t (0 or 1) of quad (x, z), which must lie in the grid; a
    // triangle of no area loses its entry.
    static void ComputeTriangle(const Grid& grid, int x, int z, int t, btTriangleInfoMap& map);
};

}  // namespace engine::physics_detail
