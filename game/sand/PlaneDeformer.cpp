#include "game/sand/PlaneDeformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/sand/DigProfile.h"

namespace game {

namespace {

constexpr float kDefaultRadius = 1.4f;
constexpr float kMinCellSize = 0.001f;
constexpr float kMinScale = 0.0001f;
constexpr float kMinNormalsInterval = 0.016f;
constexpr float kSegmentEpsilon = 0.000001f;
// How far past a dig's rim and its floor's edge the reach is kept, in reach units (a third of
// the radius each): farther than one cell of the sand's grid for the player's stroke, so that
// every triangle across a rim or a floor's edge has the reach at all three corners.
constexpr float kReachBeyond = 0.6f;
// The mark in a uv's y that its x holds the reach.
constexpr float kReachMark = -1.0f;

int CellIndex(float value, float origin, float width) {
    const float cell = std::floor((value - origin) / width);
    // Written so that NaN (an inert plane has no cell width) also lands in cell 0.
    if (!(cell > 0.0f)) return 0;
    if (cell >= static_cast<float>(PlaneDeformer::GridSize - 1)) {
        return PlaneDeformer::GridSize - 1;
    }
    return static_cast<int>(cell);
}

// An X/Z range that holds nothing yet: any point widens it to that point.
void MakeEmpty(engine::Vector2& lo, engine::Vector2& hi) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    lo = engine::Vector2(kInf, kInf);
    hi = engine::Vector2(-kInf, -kInf);
}

}  // namespace

PlaneDeformer::PlaneDeformer() {
    bucketHeads.fill(-1);
    MakeEmpty(dirtyMin, dirtyMax);
    MakeEmpty(normalsDirtyMin, normalsDirtyMax);
}

PlaneDeformer::~PlaneDeformer() = default;

void PlaneDeformer::Awake() {
    m_MeshCollider = GetComponent<engine::MeshCollider>();
    engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
    const engine::Mesh* source = filter != nullptr ? filter->sharedMesh() : nullptr;
    if (source == nullptr) return;

    m_Mesh = source->Clone();
    m_Mesh->SetName(source->name() + " (Runtime Digging)");
    m_Mesh->MarkDynamic();
    m_Mesh->PrepareNormalUpdates();
    filter->SetSharedMesh(m_Mesh.get());
    m_Verts = m_Mesh->vertices();

    // Undug sand lies beyond every rim.
    m_Reach.assign(m_Verts.size(), engine::Vector2(-kReachBeyond, kReachMark));
    m_Mesh->SetUV(m_Reach);

    const engine::Bounds bounds = m_Mesh->bounds();
    const engine::Vector3 lo = bounds.min();
    const engine::Vector3 size = bounds.size();
    gridOrigin = engine::Vector2(lo.x, lo.z);
    cellSize = engine::Vector2(std::max(size.x / GridSize, kMinCellSize),
                               std::max(size.z / GridSize, kMinCellSize));

    bucketHeads.fill(-1);
    nextVertex.assign(m_Verts.size(), -1);
    for (std::size_t i = 0; i < m_Verts.size(); ++i) {
        const int cell = GridSize * CellZ(m_Verts[i].z) + CellX(m_Verts[i].x);
        nextVertex[i] = bucketHeads[static_cast<std::size_t>(cell)];
        bucketHeads[static_cast<std::size_t>(cell)] = static_cast<int>(i);
    }

    // Fixed once, deep enough for every trench, so that uploads never recompute the bounds and
    // a dug plane is never culled.
    const float low = std::min(minY, lo.y);
    const float high = bounds.max().y;
    engine::Bounds extended = bounds;
    extended.center.y = (low + high) * 0.5f;
    extended.extents.y = (high - low) * 0.5f;
    m_Mesh->SetBounds(extended);

    // The collider follows the copy from the start, so that the first dig refits the shape
    // instead of building it anew for a different mesh.
    if (engine::MeshCollider* collider = m_MeshCollider.get()) {
        collider->SetSharedMesh(engine::Ref<engine::Mesh>(m_Mesh.get()));
    }
}

void PlaneDeformer::LateUpdate() {
    FlushDigging();
}

void PlaneDeformer::OnDestroy() {
    m_Mesh.reset();
}

void PlaneDeformer::DeformAlongLine(engine::Vector3 worldStart, engine::Vector3 worldEnd,
                                    float radius, float power) {
    (void)power;
    // Also rejects a NaN radius.
    if (m_Mesh == nullptr || !(radius > 0.0f)) return;

    const engine::Transform& t = transform();
    const engine::Matrix4x4 toLocal = t.worldToLocalMatrix();
    const engine::Vector3 start = toLocal.MultiplyPoint3x4(worldStart);
    const engine::Vector3 end = toLocal.MultiplyPoint3x4(worldEnd);
    const engine::Vector3 scale = t.lossyScale();
    const float kx = std::max(std::fabs(scale.x), kMinScale);
    const float kz = std::max(std::fabs(scale.z), kMinScale);
    // The reach is written a little beyond the radius.
    const float outer = radius * (1.0f + kReachBeyond / 3.0f);
    const float reachX = outer / kx;
    const float reachZ = outer / kz;

    const float loX = std::min(start.x, end.x) - reachX;
    const float hiX = std::max(start.x, end.x) + reachX;
    const float loZ = std::min(start.z, end.z) - reachZ;
    const float hiZ = std::max(start.z, end.z) + reachZ;
    // A dig whose capsule misses the grid does nothing, its reach included.
    const float missX = (outer - radius) / kx;
    const float missZ = (outer - radius) / kz;
    if (hiX - missX < gridOrigin.x || loX + missX > gridOrigin.x + GridSize * cellSize.x) return;
    if (hiZ - missZ < gridOrigin.y || loZ + missZ > gridOrigin.y + GridSize * cellSize.y) return;

    const int x0 = CellX(loX);
    const int x1 = CellX(hiX);
    const int z0 = CellZ(loZ);
    const int z1 = CellZ(hiZ);

    // Scaled local units measure world distance along the plane's own X and Z axes.
    const float dx = (end.x - start.x) * kx;
    const float dz = (end.z - start.z) * kz;
    const float lengthSquared = dx * dx + dz * dz;
    const float radiusSquared = radius * radius;
    const float outerSquared = outer * outer;

    for (int cz = z0; cz <= z1; ++cz) {
        for (int cx = x0; cx <= x1; ++cx) {
            for (int i = bucketHeads[static_cast<std::size_t>(GridSize * cz + cx)]; i >= 0;
                 i = nextVertex[static_cast<std::size_t>(i)]) {
                const auto index = static_cast<std::size_t>(i);
                engine::Vector3& v = m_Verts[index];
                const float px = (v.x - start.x) * kx;
                const float pz = (v.z - start.z) * kz;
                float along = 0.0f;
                if (lengthSquared > kSegmentEpsilon) {
                    along = std::clamp((dx * px + dz * pz) / lengthSquared, 0.0f, 1.0f);
                }
                const float ox = px - along * dx;
                const float oz = pz - along * dz;
                const float distanceSquared = ox * ox + oz * oz;
                if (distanceSquared >= outerSquared) continue;
                const float reach = std::min((1.0f - std::sqrt(distanceSquared) / radius) * 3.0f,
                                             1.0f + kReachBeyond);
                if (reach > m_Reach[index].x) {
                    m_Reach[index].x = reach;
                    if (reachEnd == 0) reachFirst = index;
                    reachFirst = std::min(reachFirst, index);
                    reachEnd = std::max(reachEnd, index + 1);
                }
                if (v.y <= minY || distanceSquared >= radiusSquared) continue;
                const float target = DugHeight(distanceSquared, radius, minY);
                if (!(target < v.y)) continue;
                v.y = target;
                verticesDirty = true;
                ++recoveryChangedVertices_;
                dirtyMin.x = std::min(dirtyMin.x, v.x);
                dirtyMin.y = std::min(dirtyMin.y, v.z);
                dirtyMax.x = std::max(dirtyMax.x, v.x);
                dirtyMax.y = std::max(dirtyMax.y, v.z);
                if (dirtyEnd == 0) dirtyFirst = index;
                dirtyFirst = std::min(dirtyFirst, index);
                dirtyEnd = std::max(dirtyEnd, index + 1);
            }
        }
    }
}

void PlaneDeformer::DeformAlongLine(engine::Vector3 worldStart, engine::Vector3 worldEnd) {
    DeformAlongLine(worldStart, worldEnd, kDefaultRadius, 0.0f);
}

void PlaneDeformer::DeformMesh(engine::Vector3 positionToDeform) {
    DeformAlongLine(positionToDeform, positionToDeform, kDefaultRadius, 0.0f);
}

void PlaneDeformer::DeformMesh(engine::Vector3 positionToDeform, float radius, float power) {
    DeformAlongLine(positionToDeform, positionToDeform, radius, power);
}

void PlaneDeformer::RecoveryDig(engine::Vector3 world, float radius, float power) {
    DeformAlongLine(world, world, radius, power);
}

void PlaneDeformer::CreateHole(engine::Vector3 positionToDeform, float radius) {
    DeformAlongLine(positionToDeform, positionToDeform, radius, 0.0f);
}

void PlaneDeformer::CreateHoleLine(engine::Vector3 worldStart, engine::Vector3 worldEnd,
                                   float radius, float spacing) {
    (void)spacing;
    DeformAlongLine(worldStart, worldEnd, radius, 0.0f);
}

void PlaneDeformer::FlushDigging() {
    if (m_Mesh == nullptr) return;
    if (verticesDirty || reachEnd > 0) {
        // The heights and the reach go in one write of the rows either changed.
        std::size_t first = reachEnd > 0 ? reachFirst : dirtyFirst;
        std::size_t end = reachEnd;
        if (verticesDirty) {
            first = std::min(first, dirtyFirst);
            end = std::max(end, dirtyEnd);
        }
        end = std::min(end, m_Verts.size());
        first = std::min(first, end);
        m_Mesh->UpdateVertices(first, m_Verts.data() + first, m_Reach.data() + first, end - first);
        dirtyFirst = 0;
        dirtyEnd = 0;
        reachFirst = 0;
        reachEnd = 0;
    }
    if (verticesDirty) {
        if (engine::MeshCollider* collider = m_MeshCollider.get()) {
            engine::Bounds changed;
            changed.SetMinMax(engine::Vector3(dirtyMin.x, minY, dirtyMin.y),
                              engine::Vector3(dirtyMax.x, m_Mesh->bounds().max().y, dirtyMax.y));
            collider->SetSharedMesh(engine::Ref<engine::Mesh>(m_Mesh.get()), changed);
        }
        verticesDirty = false;
        normalsDirty = true;
        normalsDirtyMin = engine::Vector2::Min(normalsDirtyMin, dirtyMin);
        normalsDirtyMax = engine::Vector2::Max(normalsDirtyMax, dirtyMax);
        MakeEmpty(dirtyMin, dirtyMax);
    } else if (!normalsDirty) {
        return;
    }
    // Real time, so that normals still follow while the game's time scale is 0.
    const float now = engine::Time::realtimeSinceStartup();
    if (now - lastNormalsTime >= std::max(normalsRefreshInterval, kMinNormalsInterval)) {
        // Only the normals around what moved: a whole plane's take long on a fine grid.
        engine::Bounds moved;
        moved.SetMinMax(
            engine::Vector3(normalsDirtyMin.x, minY, normalsDirtyMin.y),
            engine::Vector3(normalsDirtyMax.x, m_Mesh->bounds().max().y, normalsDirtyMax.y));
        m_Mesh->RecalculateNormals(moved);
        normalsDirty = false;
        lastNormalsTime = now;
        MakeEmpty(normalsDirtyMin, normalsDirtyMax);
    }
}

int PlaneDeformer::CellX(float value) const {
    return CellIndex(value, gridOrigin.x, cellSize.x);
}

int PlaneDeformer::CellZ(float value) const {
    return CellIndex(value, gridOrigin.y, cellSize.y);
}

Plane PlaneDeformer::SurfacePlane() const {
    const engine::Transform& t = transform();
    const engine::Vector3 normal = t.up().Normalized();
    return Plane{normal, -engine::Vector3::Dot(normal, t.position())};
}

void PlaneDeformer::Reflect(engine::TypeBuilder<PlaneDeformer>& t) {
    t.Field("minY", &PlaneDeformer::minY)
        .Field("normalsRefreshInterval", &PlaneDeformer::normalsRefreshInterval);
}

}  // namespace game
