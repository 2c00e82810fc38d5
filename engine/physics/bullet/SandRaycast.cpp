#include "engine/physics/bullet/SandRaycast.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/physics/bullet/MeshShape.h"

namespace engine::physics_detail {

namespace {

// Hands the triangle hits to the world's callback as Bullet's own heightfield ray does: the
// normal turned into world space, the cell's column and row as shape part and triangle index.
struct SandRayCallback final : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject& object;
    const btTransform& world;

    SandRayCallback(const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& r, const btCollisionObject& o,
                    const btTransform& w)
        : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o), world(w) {}

    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part,
                       int triangle) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        btCollisionWorld::LocalRayResult hit(&object, &info, world.getBasis() * normalLocal,
                                             fraction);
        return result.addSingleResult(hit, true);
    }
};

// The two triangles of cell (x, z), with the vertices and the split Bullet's heightfield gives
// them, so that each triangle's test comes out exactly as on Bullet's walk.
void TestCell(const btHeightfieldTerrainShape& field, bool flipQuadEdges, int x, int z,
              btTriangleCallback& callback) {
    btVector3 v[3];
    if (flipQuadEdges) {
        field.getVertex(x, z, v[0]);
        field.getVertex(x + 1, z, v[1]);
        field.getVertex(x + 1, z + 1, v[2]);
        callback.processTriangle(v, x, z);
        field.getVertex(x, z, v[0]);
        field.getVertex(x + 1, z + 1, v[1]);
        field.getVertex(x, z + 1, v[2]);
        callback.processTriangle(v, x, z);
    } else {
        field.getVertex(x, z, v[0]);
        field.getVertex(x, z + 1, v[1]);
        field.getVertex(x + 1, z, v[2]);
        callback.processTriangle(v, x, z);
        field.getVertex(x + 1, z, v[0]);
        field.getVertex(x, z + 1, v[1]);
        field.getVertex(x + 1, z + 1, v[2]);
        callback.processTriangle(v, x, z);
    }
}

// Narrows [t0, t1] to where p + t * d lies within [0, size] on one axis; false when empty.
bool ClipAxis(btScalar p, btScalar d, btScalar size, btScalar& t0, btScalar& t1) {
    if (std::fabs(d) < btScalar(1e-12)) return p >= 0 && p <= size;
    btScalar a = (0 - p) / d;
    btScalar b = (size - p) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
}

}  // namespace

bool IsSandHeightfield(const btCollisionObject& object) {
    const MeshShape* mesh = MeshShape::Of(object.getCollisionShape());
    if (mesh == nullptr) return false;
    const MeshShape::Grid grid = mesh->grid();
    return grid.heights != nullptr && grid.width >= 2 && grid.length >= 2;
}

void SandRaycast(const btCollisionObject& sand, const btVector3& fromWorld,
                 const btVector3& toWorld, btCollisionWorld::RayResultCallback& result) {
    assert(IsSandHeightfield(sand) && "not a sand heightfield with a grid");
    if (!IsSandHeightfield(sand)) return;
    const MeshShape* mesh = MeshShape::Of(sand.getCollisionShape());
    const auto& field = static_cast<const btHeightfieldTerrainShape&>(*sand.getCollisionShape());
    const MeshShape::Grid grid = mesh->grid();

    // Into the sand's frame the way Bullet's ray test goes there.
    const btTransform& world = sand.getWorldTransform();
    const btTransform toLocal = world.inverse();
    const btVector3 from = toLocal * fromWorld;
    const btVector3 to = toLocal * toWorld;
    SandRayCallback callback(from, to, result, sand, world);
    callback.m_hitFraction = result.m_closestHitFraction;

    // The ray in grid units: column x, row z, both starting at the grid's first corner.
    const btVector3& scale = field.getLocalScaling();
    const btScalar halfWidth = btScalar(grid.width - 1) / btScalar(2.0);
    const btScalar halfLength = btScalar(grid.length - 1) / btScalar(2.0);
    const btScalar bx = from.x() / scale.x() + halfWidth;
    const btScalar bz = from.z() / scale.z() + halfLength;
    const btScalar dx = to.x() / scale.x() + halfWidth - bx;
    const btScalar dz = to.z() / scale.z() + halfLength - bz;
    const btScalar dy = to.y() - from.y();

    btScalar tStart = 0;
    btScalar tEnd = 1;
    if (!ClipAxis(bx, dx, btScalar(grid.width - 1), tStart, tEnd) ||
        !ClipAxis(bz, dz, btScalar(grid.length - 1), tStart, tEnd)) {
        return;
    }

    const int lastX = grid.width - 2;
    const int lastZ = grid.length - 2;
    const btScalar inf = std::numeric_limits<btScalar>::infinity();
    int x = std::clamp(static_cast<int>(std::floor(bx + tStart * dx)), 0, lastX);
    int z = std::clamp(static_cast<int>(std::floor(bz + tStart * dz)), 0, lastZ);
    const int stepX = dx > 0 ? 1 : -1;
    const int stepZ = dz > 0 ? 1 : -1;
    const bool flatX = std::fabs(dx) < btScalar(1e-12);
    const bool flatZ = std::fabs(dz) < btScalar(1e-12);
    // Where the ray crosses the next column or row boundary, and how far apart those are.
    btScalar nextX = flatX ? inf : (btScalar(x + (dx > 0 ? 1 : 0)) - bx) / dx;
    btScalar nextZ = flatZ ? inf : (btScalar(z + (dz > 0 ? 1 : 0)) - bz) / dz;
    const btScalar deltaX = flatX ? inf : btScalar(1) / std::fabs(dx);
    const btScalar deltaZ = flatZ ? inf : btScalar(1) / std::fabs(dz);

    // Rounding in the cell bounds is covered by a little slack on each side.
    const btScalar slackT = btScalar(1e-5);
    const btScalar slackY = btScalar(1e-4) * (btScalar(1) + std::fabs(dy));
    const btScalar heightScale = scale.y();
    const auto heightAt = [&](int cx, int cz) {
        return (grid.heights[static_cast<std::size_t>(cz) * static_cast<std::size_t>(grid.width) +
                             static_cast<std::size_t>(cx)] -
                grid.centreHeight) *
               heightScale;
    };

    btScalar tEnter = tStart;
    for (;;) {
        // A hit nearer than this cell ends the walk: no cell further on can beat it.
        if (tEnter > callback.m_hitFraction + slackT) break;
        const btScalar tExit = std::min(std::min(nextX, nextZ), tEnd);
        const btScalar y0 = from.y() + (tEnter - slackT) * dy;
        const btScalar y1 = from.y() + (tExit + slackT) * dy;
        const btScalar rayLow = std::min(y0, y1) - slackY;
        const btScalar rayHigh = std::max(y0, y1) + slackY;
        const btScalar h00 = heightAt(x, z);
        const btScalar h10 = heightAt(x + 1, z);
        const btScalar h01 = heightAt(x, z + 1);
        const btScalar h11 = heightAt(x + 1, z + 1);
        const btScalar cellLow = std::min(std::min(h00, h10), std::min(h01, h11));
        const btScalar cellHigh = std::max(std::max(h00, h10), std::max(h01, h11));
        if (rayHigh >= cellLow && rayLow <= cellHigh)
            TestCell(field, grid.flipQuadEdges, x, z, callback);
        if (tExit >= tEnd) break;
        if (nextX < nextZ) {
            x += stepX;
            tEnter = nextX;
            nextX += deltaX;
        } else {
            z += stepZ;
            tEnter = nextZ;
            nextZ += deltaZ;
        }
        if (x < 0 || x > lastX || z < 0 || z > lastZ) break;
    }
}

}  // namespace engine::physics_detail
