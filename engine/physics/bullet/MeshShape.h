#pragma once

// Internal to the physics layer: included by engine/physics .cpp files only.

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Vector3.h"

namespace engine {
class Mesh;
}

namespace engine::physics_detail {

// The collision shape of a mesh collider, owned by its record. A mesh laid out as a regular grid
// in its local X/Z (the sand planes) becomes a heightfield that reads its own copy of the heights
// in place, so following a dig costs only the heights that changed and the internal-edge entries
// around them; any other mesh becomes a BVH triangle mesh that is rebuilt when it changes. Both
// carry internal-edge data for btAdjustInternalEdgeContacts.
class MeshShape {
public:
    // What Refresh found.
    struct Change {
        // Some vertex moved.
        bool any = false;
        // The Bullet shape was replaced (shape() changed): the owner must re-attach it.
        bool rebuilt = false;
        // Mesh-local box around the old and new positions of what moved (valid when any).
        Bounds region;
    };

    // The shape of mesh at scale (absolute values per axis); null for a mesh without triangles.
    static std::unique_ptr<MeshShape> Build(const Mesh& mesh, Vector3 scale);
    ~MeshShape();
    MeshShape(const MeshShape&) = delete;
    MeshShape& operator=(const MeshShape&) = delete;

    btCollisionShape* shape() const;
    // Where the shape's origin lies in mesh-local, unscaled coordinates.
    Vector3 origin() const { return origin_; }
    bool isHeightfield() const { return heightfield_ != nullptr; }
    const Mesh* source() const { return source_; }

    // Follows the mesh's current vertices. Without a hint every vertex is compared; with one,
    // only those whose local X/Z lie in the hint's X/Z range (the caller promises nothing else
    // moved). A change of vertex or triangle count, or of a grid vertex's X/Z, rebuilds.
    Change Refresh(const Mesh& mesh, const Bounds* hint);

    // A new scale (absolute values); a heightfield rescales in place, a triangle mesh rebuilds.
    // True when shape() changed.
    bool SetScale(Vector3 scale);

    // Brings the internal-edge entry of one heightfield triangle (the part id and triangle index
    // a contact reports) up to date before a contact reads it. Entries are worked out on first
    // touch after a change, so a refit costs in proportion to the vertices it moved rather than
    // to the triangles around them. Nothing for a triangle mesh, whose table is built whole.
    void PrepareEdge(int part, int index);
    // A heightfield's grid as its Bullet shape reads it: heights by cell (x + width * z), the
    // height its local origin stands at, and which diagonal splits each quad.
    struct Grid {
        const float* heights = nullptr;
        int width = 0;
        int length = 0;
        float centreHeight = 0.0f;
        bool flipQuadEdges = false;
    };
    Grid grid() const {
        return {heights_.data(), width_, length_, btScalar(0.5) * (low_ + high_), flipQuadEdges_};
    }
    // The MeshShape whose Bullet shape this is, or null for any other shape.
    static MeshShape* Of(const btCollisionShape* shape);

private:
    MeshShape() = default;
    bool BuildHeightfield(const Mesh& mesh);
    void BuildTriangleMesh(const Mesh& mesh);
    void MakeHeightfieldShape();
    void MakeTriangleMeshShape();
    // Marks the internal-edge entries of both triangles of every quad in [qx0, qx1] x [qz0, qz1]
    // (clamped to the grid) as out of date.
    void MarkEdgesStale(int qx0, int qx1, int qz0, int qz1);
    Change RefreshHeightfield(const Mesh& mesh, const Bounds* hint);
    Change RefreshTriangleMesh(const Mesh& mesh);

    const Mesh* source_ = nullptr;
    Vector3 scale_{1, 1, 1};
    Vector3 origin_;

    // Heightfield: grid cell (x, z) -> vertex index, heights by cell, the cached X/Z of each
    // cell's vertex (to notice a mesh that stopped being a grid), and the height range the
    // shape's bounds were made for.
    int width_ = 0;
    int length_ = 0;
    float minX_ = 0, minZ_ = 0, cellX_ = 1, cellZ_ = 1;
    bool flipQuadEdges_ = false;
    std::vector<int> vertexOfCell_;
    std::vector<float> heights_;
    std::vector<float> cellX0_;
    std::vector<float> cellZ0_;
    float low_ = 0, high_ = 0;
    std::size_t triangleCount_ = 0;
    std::unique_ptr<btHeightfieldTerrainShape> heightfield_;

    // Triangle mesh: scaled vertex copies and indices the BVH reads, plus the mesh data they
    // were made from.
    std::vector<btScalar> vertices_;
    std::vector<int> indices_;
    std::vector<Vector3> sourceVertices_;
    std::vector<int> sourceTriangles_;
    std::unique_ptr<btTriangleIndexVertexArray> array_;
    std::unique_ptr<btBvhTriangleMeshShape> triangleMesh_;

    std::unique_ptr<btTriangleInfoMap> edges_;
    // Heightfield: 1 for each triangle (index 2 (z (width - 1) + x) + t) whose entry in edges_ is
    // out of date.
    std::vector<unsigned char> staleEdges_;

    // The shape replaced last, with the buffers it reads: its owner may still point at it until
    // it has taken the new one, so it lives until the next replacement.
    struct Retired {
        std::unique_ptr<btHeightfieldTerrainShape> heightfield;
        std::unique_ptr<btBvhTriangleMeshShape> triangleMesh;
        std::unique_ptr<btTriangleIndexVertexArray> array;
        std::unique_ptr<btTriangleInfoMap> edges;
        std::vector<float> heights;
        std::vector<btScalar> vertices;
        std::vector<int> indices;
    };
    // Moves the current shape into retired_ (keeping heights_ when the next shape reads them).
    void Retire(bool keepHeights);
    Retired retired_;
};

}  // namespace engine::physics_detail
