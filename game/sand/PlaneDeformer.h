#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "game/sand/Plane.h"

namespace engine {
template <class T>
class TypeBuilder;
class Mesh;
class MeshCollider;
}  // namespace engine

namespace game {

// One deformable sand plane. Awake takes a private copy of the drawn mesh and buckets its
// vertices in a 32 x 32 grid over the mesh's local X/Z; digs lower vertices of that copy towards
// minY; LateUpdate uploads them once per frame (vertices, then the mesh collider) and recomputes
// normals at most once per normalsRefreshInterval of real time.
class PlaneDeformer : public engine::Behaviour {
public:
    static constexpr int GridSize = 32;

    // Trench floor in the mesh's local Y units; vertices at or below it are never touched.
    float minY = -4.0f;
    // Least real time in seconds between two normal recomputations; below 0.016 reads as 0.016.
    float normalsRefreshInterval = 0.05f;

    PlaneDeformer();
    ~PlaneDeformer() override;

    // Lowers every vertex within radius (world metres, measured along the plane's own X and Z)
    // of the segment from worldStart to worldEnd (world points; only their position on the
    // plane counts) to a flat-bottomed profile: minY out to two thirds of the radius, rising to
    // local Y 0 at the radius. Never raises a vertex. power has no effect. Does nothing while
    // the plane has no mesh or when radius is not above 0.
    void DeformAlongLine(engine::Vector3 worldStart, engine::Vector3 worldEnd, float radius,
                         float power);
    // The same dig with radius 1.4.
    void DeformAlongLine(engine::Vector3 worldStart, engine::Vector3 worldEnd);
    // A round hole of radius 1.4 at a world point.
    void DeformMesh(engine::Vector3 positionToDeform);
    // A round hole at a world point; power has no effect.
    void DeformMesh(engine::Vector3 positionToDeform, float radius, float power);
    // A round hole at a world point; power has no effect.
    void RecoveryDig(engine::Vector3 world, float radius, float power);
    // A round hole at a world point.
    void CreateHole(engine::Vector3 positionToDeform, float radius);
    // A trench between two world points; spacing has no effect.
    void CreateHoleLine(engine::Vector3 worldStart, engine::Vector3 worldEnd, float radius,
                        float spacing);

    // Uploads what the digs since the last call changed: the vertices to the mesh (bounds kept)
    // and the mesh collider, then the normals once the refresh interval has passed. Runs in
    // LateUpdate; may be called at any time.
    void FlushDigging();

    // The cell column (0..31) of a local X coordinate, and the cell row of a local Z one;
    // coordinates outside the grid go to the border cells.
    int CellX(float value) const;
    int CellZ(float value) const;

    // The infinite plane through the object's origin whose normal is the object's up axis
    // (a zero normal when that axis has no length).
    Plane SurfacePlane() const;

    // Vertex writes made by digging since the component was created.
    int RecoveryChangedVertices() const { return recoveryChangedVertices_; }
    void SetRecoveryChangedVertices(int count) { recoveryChangedVertices_ = count; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PlaneDeformer>& t);

private:
    std::unique_ptr<engine::Mesh> m_Mesh;
    engine::Ref<engine::MeshCollider> m_MeshCollider;
    // The working copy of the vertex positions, in the mesh's local frame.
    std::vector<engine::Vector3> m_Verts;
    // Per cell (32 * cellZ + cellX) its first vertex, -1 when empty; nextVertex chains the rest.
    std::array<int, GridSize * GridSize> bucketHeads;
    std::vector<int> nextVertex;
    engine::Vector2 gridOrigin;
    engine::Vector2 cellSize;
    bool verticesDirty = false;
    bool normalsDirty = false;
    float lastNormalsTime = 0.0f;
    int recoveryChangedVertices_ = 0;
    // Local X/Z range of the vertices changed since the last upload, for the collider refit.
    engine::Vector2 dirtyMin;
    engine::Vector2 dirtyMax;
    // Index range [dirtyFirst, dirtyEnd) of those vertices: the mesh is sent only that range.
    std::size_t dirtyFirst = 0;
    std::size_t dirtyEnd = 0;
    // The same since the normals were last recomputed.
    engine::Vector2 normalsDirtyMin;
    engine::Vector2 normalsDirtyMax;
    // Per vertex, how far into the digs it lies, for the sand's shading: x is the reach, 0 at a
    // dig's rim and 1 where its floor starts, linear in the distance from the stroke and kept
    // past both ends (negative on undug sand just outside a rim, above 1 on the floor), the
    // largest over all digs; y is -1, which tells the shader that x holds the reach. The mesh's
    // uvs are these; [reachFirst, reachEnd) is what changed since the last upload.
    std::vector<engine::Vector2> m_Reach;
    std::size_t reachFirst = 0;
    std::size_t reachEnd = 0;
};

}  // namespace game
