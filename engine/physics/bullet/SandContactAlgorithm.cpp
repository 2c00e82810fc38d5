/*
 * Finds the contacts of a sphere, capsule or box with a sand heightfield, working in the sand's
 * local frame and reading heights straight from the grid that MeshShape exposes. Install registers
 * two create functions, one for each body order. Each algorithm they make holds one manifold for
 * its pair, with the convex body always first. A box goes to BoxContacts, which writes contacts
 * itself. A sphere or capsule is reduced to a segment with a radius, used to skip cells too far
 * away, and the triangles left go to Bullet's own detectors. Finished passes, including a
 * trigger's early stop, end with refreshContactPoints on that manifold.
 */
#include "engine/physics/bullet/SandContactAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/physics/bullet/MeshShape.h"

namespace engine::physics_detail {

namespace {

// The dispatcher keeps bare pointers to these two, so they have static lifetime and are shared by
// every dispatcher Install is called on.
SandContactAlgorithm::CreateFunc g_create;
SandContactAlgorithm::CreateFunc g_createSwapped;

// The shape as a segment with a radius, in the sand's local frame (a sphere's segment is a
// point): every point of it lies within radius of the segment.
struct Reach {
    // Lowest and highest value on each axis, not the two ends: ends (1, 2, 0) and (-1, 3, 0) give
    // low (-1, 2, 0) and high (1, 3, 0). The box can be larger than a tilted segment, so a
    // distance to it is never too long and culling with it drops nothing it should keep.
    btVector3 low;
    btVector3 high;
    btScalar radius = 0;
};

// Returns false and leaves out untouched for any shape but a sphere or capsule, so a new shape
// type needs a branch here as well as an entry in Install.
bool SegmentOf(const btConvexShape& shape, const btTransform& toSand, Reach& out) {
    const int type = shape.getShapeType();
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        out.low = out.high = toSand.getOrigin();
        out.radius = static_cast<const btSphereShape&>(shape).getRadius();
        return true;
    }
    if (type == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 axis(0, 0, 0);
        // The half height covers the straight part only; the round caps are accounted for by the
        // radius.
        axis[capsule.getUpAxis()] = capsule.getHalfHeight();
        const btVector3 a = toSand * axis;
        const btVector3 b = toSand * (-axis);
        out.low = a;
        out.low.setMin(b);
        out.high = a;
        out.high.setMax(b);
        out.radius = capsule.getRadius();
        return true;
    }
    return false;
}

// Whether the shape may come within reach of the cell's triangles: the cell's rectangle and
// height range against the shape's lowest and highest points over that rectangle.
bool CellInReach(const Reach& r, btScalar reach2, btScalar x0, btScalar x1, btScalar z0,
                 btScalar z1, btScalar low, btScalar high) {
    // The gap between rectangle and segment box along x, zero where they overlap. With x0 = 2, x1
    // = 3 and r.high.x() = 1.5 it is 0.5; at most one of the two differences can be positive.
    const btScalar dx = std::max({x0 - r.high.x(), r.low.x() - x1, btScalar(0)});
    const btScalar dz = std::max({z0 - r.high.z(), r.low.z() - z1, btScalar(0)});
    const btScalar d2 = dx * dx + dz * dz;
    if (d2 >= reach2) return false;
    // What is left of the reach for the vertical once the sideways gap is spent. With a reach of 1
    // and a gap of 0.6 the rise is 0.8, so the cell's top must come within 0.8 below the segment's
    // lowest point or higher. The return above keeps the root's argument positive.
    const btScalar rise = std::sqrt(reach2 - d2);
    return high >= r.low.y() - rise && low <= r.high.y() + rise;
}

// The grid as the heightfield hands out its corners: local positions of grid vertex (x, z).
struct GridCorners {
    // Held by reference, so the Grid must outlive this object; both users keep it as a local
    // beside it.
    const MeshShape::Grid& grid;
    btVector3 scale;
    btScalar halfWidth;
    btScalar halfLength;

    btVector3 operator()(int x, int z) const {
        // Grid indices are centred on the origin and the centre height is taken off before
        // scaling, because the shape's local origin lies in the middle of the grid and of its
        // height range.
        btVector3 v(
            (-halfWidth) + btScalar(x),
            grid.heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.width) +
                         static_cast<std::size_t>(x)] -
                grid.centreHeight,
            (-halfLength) + btScalar(z));
        return v * scale;
    }
};

// Contacts of a box with the sand: each corner of the box against the triangle under it, and
// each sand vertex that pokes into the box deeper than its corners reach (a rim or a ridge under
// a face). Triangle by triangle, a box's face finds a new point of contact under each triangle
// every step, so its contacts wander and a box never rests; these stay on the same features.
void BoxContacts(const btBoxShape& box, const btTransform& toSand, const btTransform& sandWorld,
                 const GridCorners& at, btScalar threshold, btManifoldResult& result) {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const MeshShape::Grid& grid = at.grid;
    // Starts at the acceptance distance and falls to the depth of the deepest corner found; the
    // vertex pass below measures against it.
    btScalar deepest = threshold;
    for (int i = 0; i < 8; ++i) {
        const btVector3 local((i & 1) != 0 ? half.x() : -half.x(),
                              (i & 2) != 0 ? half.y() : -half.y(),
                              (i & 4) != 0 ? half.z() : -half.z());
        const btVector3 c = toSand * local;
        // Local position to grid units. With 5 columns halfWidth is 2, so at scale 0.5 a corner at
        // x = 0.3 lands at 2.6: column 2, fraction 0.6.
        const btScalar gx = c.x() / at.scale.x() + at.halfWidth;
        const btScalar gz = c.z() / at.scale.z() + at.halfLength;
        // Written as negated comparisons so that a NaN is rejected too, before the casts to int.
        // The upper limits are exclusive because the triangle reads column x + 1 and row z + 1.
        if (!(gx >= 0) || !(gz >= 0) || gx >= btScalar(grid.width - 1) ||
            gz >= btScalar(grid.length - 1)) {
            continue;
        }
        const int x = static_cast<int>(gx);
        const int z = static_cast<int>(gz);
        const btScalar fx = gx - btScalar(x);
        const btScalar fz = gz - btScalar(z);
        btVector3 v0, v1, v2;
        // Picks the half of the quad the corner stands over. Flipped quads split along (x, z) to
        // (x + 1, z + 1), the others along (x + 1, z) to (x, z + 1). Unflipped, fractions 0.6 and
        // 0.7 sum to 1.3, so the second triangle is taken.
        if (grid.flipQuadEdges) {
            if (fz >= fx) {
                v0 = at(x, z), v1 = at(x, z + 1), v2 = at(x + 1, z + 1);
            } else {
                v0 = at(x, z), v1 = at(x + 1, z + 1), v2 = at(x + 1, z);
            }
        } else if (fx + fz <= 1) {
            v0 = at(x, z), v1 = at(x, z + 1), v2 = at(x + 1, z);
        } else {
            v0 = at(x + 1, z), v1 = at(x, z + 1), v2 = at(x + 1, z + 1);
        }
        btVector3 n = (v1 - v0).cross(v2 - v0);
        // A triangle with almost no area has no usable normal, and normalizing it would divide by
        // a length near zero.
        if (n.length2() <= btScalar(1e-12f)) continue;
        n.normalize();
        // The winding differs between the splits, so the normal is turned to local up; a negative
        // d below then means that the corner is under the sand.
        if (n.y() < 0) n = -n;
        const btScalar d = (c - v0).dot(n);
        if (d >= threshold) continue;
        deepest = std::min(deepest, d);
        // The point handed over is the corner projected onto the triangle's plane, so it lies on
        // the sand, and the normal points from the sand towards the box.
        result.addContactPoint(sandWorld.getBasis() * n, sandWorld * (c - n * d), d);
    }
    // Sand vertices inside the box.
    btVector3 lo, hi;
    box.getAabb(toSand, lo, hi);
    // Rounding outwards and then clamping covers every vertex under the box. A box wholly off the
    // grid leaves a first index above the last one, and the loops do not run.
    const int x0 = std::max(static_cast<int>(std::floor(lo.x() / at.scale.x() + at.halfWidth)), 0);
    const int x1 =
        std::min(static_cast<int>(std::ceil(hi.x() / at.scale.x() + at.halfWidth)), grid.width - 1);
    const int z0 = std::max(static_cast<int>(std::floor(lo.z() / at.scale.z() + at.halfLength)), 0);
    const int z1 = std::min(static_cast<int>(std::ceil(hi.z() / at.scale.z() + at.halfLength)),
                            grid.length - 1);
    // A vertex must be at least this much deeper than the deepest corner to count. With a corner
    // at -0.02 the limit is -0.025: a vertex 0.03 inside is added, one 0.022 inside is not. If no
    // corner touched, the limit comes from threshold instead.
    const btScalar poke = deepest - btScalar(0.005f);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const btVector3 v = at(x, z);
            // A cheap height test that spares most vertices the transform into the box's frame.
            if (v.y() < lo.y() || v.y() > hi.y()) continue;
            const btVector3 q = toSand.invXform(v);
            // Distance from the vertex to the nearer face on each axis; all three must be positive
            // for it to be inside.
            const btVector3 inside = half - q.absolute();
            if (inside.x() <= 0 || inside.y() <= 0 || inside.z() <= 0) continue;
            // The axis with the least distance is the shortest way out, so that face gives both
            // normal and depth.
            const int k = inside.minAxis();
            if (-inside[k] >= poke) continue;
            btVector3 face(0, 0, 0);
            face[k] = q[k] < 0 ? btScalar(-1) : btScalar(1);
            // The face direction points out of the box, so it is negated to point from the sand
            // into it. A vertex poking through the bottom has face (0, -1, 0) and pushes the box
            // along its own up axis.
            const btVector3 normal = sandWorld.getBasis() * (toSand.getBasis() * (-face));
            result.addContactPoint(normal, sandWorld * v, -inside[k]);
        }
    }
}

}  // namespace

SandContactAlgorithm::SandContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
    const btCollisionObjectWrapper* convex = swapped ? body1 : body0;
    const btCollisionObjectWrapper* sand = swapped ? body0 : body1;
    // The convex body goes first in either call order. Bullet's result compares the manifold's
    // first body with its own and swaps the points where they differ.
    manifold_ =
        m_dispatcher->getNewManifold(convex->getCollisionObject(), sand->getCollisionObject());
}

SandContactAlgorithm::~SandContactAlgorithm() {
    if (manifold_ != nullptr) {
        // The manifold belongs to this algorithm: its contacts are cleared first, then it goes
        // back to the dispatcher that made it.
        m_dispatcher->clearManifold(manifold_);
        m_dispatcher->releaseManifold(manifold_);
    }
}

void SandContactAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold_ != nullptr) manifolds.push_back(manifold_);
}

void SandContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info,
                                            btManifoldResult* result) {
    const btCollisionObjectWrapper* convexWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* sandWrap = swapped_ ? body0 : body1;
    const auto* field =
        static_cast<const btHeightfieldTerrainShape*>(sandWrap->getCollisionShape());
    // Yields null for a heightfield that no MeshShape made; the pair is then left before its
    // manifold is touched.
    const MeshShape* mesh = MeshShape::Of(field);
    const auto* convex = static_cast<const btConvexShape*>(convexWrap->getCollisionShape());
    if (mesh == nullptr || !convex->isConvex()) return;

    // Must come before any contact is added, since the result writes to and refreshes whichever
    // manifold it was given.
    result->setPersistentManifold(manifold_);
    manifold_->setBodies(convexWrap->getCollisionObject(), sandWrap->getCollisionObject());

    // Takes points from the convex shape's frame to the sand's; all culling below happens there,
    // where the grid is aligned with the axes.
    const btTransform toSand =
        sandWrap->getWorldTransform().inverse() * convexWrap->getWorldTransform();
    if (convex->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const MeshShape::Grid grid = mesh->grid();
        const GridCorners at{grid, field->getLocalScaling(),
                             btScalar(grid.width - 1) / btScalar(2.0),
                             btScalar(grid.length - 1) / btScalar(2.0)};
        BoxContacts(
            static_cast<const btBoxShape&>(*convex), toSand, sandWrap->getWorldTransform(), at,
            manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold,
            *result);
        // Updates the points kept from earlier steps to the current transforms and drops those
        // that have separated.
        result->refreshContactPoints();
        return;
    }
    Reach reach;
    if (!SegmentOf(*convex, toSand, reach)) return;
    // The box Bullet's own path tests each triangle against, and the distance within which its
    // triangle tests report a contact.
    const btScalar triangleMargin = field->getMargin();
    btVector3 boxMin, boxMax;
    convex->getAabb(toSand, boxMin, boxMax);
    const btScalar extra = triangleMargin + result->m_closestPointDistanceThreshold;
    boxMin -= btVector3(extra, extra, extra);
    boxMax += btVector3(extra, extra, extra);
    const btScalar threshold =
        manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    // The larger of the two distances at which a triangle can matter, plus a little for rounding,
    // so the cull never drops a triangle the exact tests would accept. Radius 0.5, threshold 0.02
    // and extra 0.04 give 0.5401.
    const btScalar within = reach.radius + std::max(threshold, extra) + btScalar(1e-4f);
    const btScalar within2 = within * within;

    const MeshShape::Grid grid = mesh->grid();
    const btVector3& scale = field->getLocalScaling();
    const btScalar halfWidth = btScalar(grid.width - 1) / btScalar(2.0);
    const btScalar halfLength = btScalar(grid.length - 1) / btScalar(2.0);
    const auto cell = [&](btScalar local, btScalar s, btScalar half) {
        return static_cast<int>(std::floor(local / s + half));
    };
    // One extra cell on each side absorbs rounding in the division. The last cell starts at width
    // - 2, as each cell reads the column after it; a shape off the grid gets an empty range.
    const int x0 = std::max(cell(boxMin.x(), scale.x(), halfWidth) - 1, 0);
    const int x1 = std::min(cell(boxMax.x(), scale.x(), halfWidth) + 1, grid.width - 2);
    const int z0 = std::max(cell(boxMin.z(), scale.z(), halfLength) - 1, 0);
    const int z1 = std::min(cell(boxMax.z(), scale.z(), halfLength) + 1, grid.length - 2);
    const bool trigger = ((convexWrap->getCollisionObject()->getCollisionFlags() |
                           sandWrap->getCollisionObject()->getCollisionFlags()) &
                          btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    const bool sphere = convex->getShapeType() == SPHERE_SHAPE_PROXYTYPE;

    const GridCorners corner{grid, scale, halfWidth, halfLength};
    // Tests one triangle. While it runs, the result's sand wrapper is replaced by one for the
    // triangle, so that contacts carry its shape, part and index. That wrapper lives on this stack
    // frame, so the old one has to be put back before leaving.
    const auto test = [&](btVector3* tri, int part, int index) {
        if (!TestTriangleAgainstAabb2(tri, boxMin, boxMax)) return;
        btTriangleShape shape(tri[0], tri[1], tri[2]);
        shape.setMargin(triangleMargin);
        btCollisionObjectWrapper triWrap(sandWrap, &shape, sandWrap->getCollisionObject(),
                                         sandWrap->getWorldTransform(), part, index);
        // The side is read from the result itself, since the wrapper must be replaced on the side
        // where the result holds the sand.
        const bool sandFirst = result->getBody0Internal() == sandWrap->getCollisionObject();
        const btCollisionObjectWrapper* kept =
            sandFirst ? result->getBody0Wrap() : result->getBody1Wrap();
        if (sandFirst) {
            result->setBody0Wrap(&triWrap);
            result->setShapeIdentifiersA(part, index);
        } else {
            result->setBody1Wrap(&triWrap);
            result->setShapeIdentifiersB(part, index);
        }
        if (sphere) {
            // What Bullet's sphere-triangle algorithm does, without making one per triangle.
            SphereTriangleDetector detector(
                const_cast<btSphereShape*>(static_cast<const btSphereShape*>(convex)), &shape,
                threshold);
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
            input.m_transformA = convexWrap->getWorldTransform();
            input.m_transformB = sandWrap->getWorldTransform();
            detector.getClosestPoints(input, *result, info.m_debugDraw, false);
        } else {
            // Given manifold_, the capsule's algorithm adds to the shared manifold. It is built in
            // dispatcher memory, hence the explicit destructor call followed by the free.
            btCollisionAlgorithm* algorithm = m_dispatcher->findAlgorithm(
                convexWrap, &triWrap, manifold_, BT_CONTACT_POINT_ALGORITHMS);
            algorithm->processCollision(convexWrap, &triWrap, info, result);
            algorithm->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(algorithm);
        }
        if (sandFirst) {
            result->setBody0Wrap(kept);
        } else {
            result->setBody1Wrap(kept);
        }
    };
    // Only a negative distance counts as overlap; a point that is merely within the contact
    // threshold does not stop a trigger.
    const auto overlapping = [&] {
        for (int i = 0; i < manifold_->getNumContacts(); ++i) {
            if (manifold_->getContactPoint(i).getDistance() < 0) return true;
        }
        return false;
    };

    const btScalar sy = scale.y();
    for (int z = z0; z <= z1; ++z) {
        const btScalar cz0 = ((-halfLength) + btScalar(z)) * scale.z();
        const btScalar cz1 = ((-halfLength) + btScalar(z + 1)) * scale.z();
        const float* row =
            grid.heights + static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.width);
        const float* next = row + grid.width;
        for (int x = x0; x <= x1; ++x) {
            const float h00 = row[x], h10 = row[x + 1], h01 = next[x], h11 = next[x + 1];
            // Height range in the same centred, scaled frame as the segment: heights 1 to 3 with
            // centre 2 and scale 2 become -2 to 2.
            const btScalar low = (std::min({h00, h10, h01, h11}) - grid.centreHeight) * sy;
            const btScalar high = (std::max({h00, h10, h01, h11}) - grid.centreHeight) * sy;
            const btScalar cx0 = ((-halfWidth) + btScalar(x)) * scale.x();
            const btScalar cx1 = ((-halfWidth) + btScalar(x + 1)) * scale.x();
            if (!CellInReach(reach, within2, cx0, cx1, cz0, cz1, low, high)) continue;
            btVector3 tri[3];
            if (grid.flipQuadEdges) {
                tri[0] = corner(x, z);
                tri[1] = corner(x, z + 1);
                tri[2] = corner(x + 1, z + 1);
                // Part 2x + t and index z identify a triangle within the grid: the two in column
                // 3, row 5 are parts 6 and 7 with index 5. The vertex order and split must match
                // the heightfield's own, or the ids would name other triangles.
                test(tri, 2 * x, z);
                tri[0] = corner(x, z);
                tri[1] = corner(x + 1, z + 1);
                tri[2] = corner(x + 1, z);
                test(tri, 2 * x + 1, z);
            } else {
                tri[0] = corner(x, z);
                tri[1] = corner(x, z + 1);
                tri[2] = corner(x + 1, z);
                test(tri, 2 * x, z);
                tri[0] = corner(x + 1, z);
                tri[1] = corner(x, z + 1);
                tri[2] = corner(x + 1, z + 1);
                test(tri, 2 * x + 1, z);
            }
            if (trigger && overlapping()) {
                result->refreshContactPoints();
                return;
            }
        }
    }
    result->refreshContactPoints();
}

btCollisionAlgorithm* SandContactAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // The dispatcher frees an algorithm's memory itself, so the object is placed in memory taken
    // from it rather than made with plain new.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SandContactAlgorithm));
    return new (memory) SandContactAlgorithm(ci, body0, body1, m_swapped);
}

void SandContactAlgorithm::Install(btCollisionDispatcher& dispatcher,
                                   btCollisionConfiguration& config, bool own) {
    // Has to be set before the function is registered, as it tells each new algorithm which body
    // is the sand.
    g_createSwapped.m_swapped = true;
    for (const int type :
         {int(SPHERE_SHAPE_PROXYTYPE), int(CAPSULE_SHAPE_PROXYTYPE), int(BOX_SHAPE_PROXYTYPE)}) {
        const int sand = TERRAIN_SHAPE_PROXYTYPE;
        // Both orders are registered because Bullet looks the function up by the ordered pair of
        // shape types. With own false the configuration's functions are put back, so the switch
        // can be made either way repeatedly.
        dispatcher.registerCollisionCreateFunc(
            type, sand, own ? &g_create : config.getCollisionAlgorithmCreateFunc(type, sand));
        dispatcher.registerCollisionCreateFunc(
            sand, type,
            own ? &g_createSwapped : config.getCollisionAlgorithmCreateFunc(sand, type));
    }
}

}  // namespace engine::physics_detail
