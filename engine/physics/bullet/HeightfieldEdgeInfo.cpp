#include "engine/physics/bullet/HeightfieldEdgeInfo.h"

#include <LinearMath/btQuaternion.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::physics_detail {

namespace {

struct Corner {
    int dx;
    int dz;
};

// The corners of triangle t of a quad, in the vertex order the heightfield hands them out.
constexpr std::array<std::array<Corner, 3>, 2> kFlipped = {{
    {{{0, 0}, {0, 1}, {1, 1}}},
    {{{0, 0}, {1, 1}, {1, 0}}},
}};
constexpr std::array<std::array<Corner, 3>, 2> kPlain = {{
    {{{0, 0}, {0, 1}, {1, 0}}},
    {{{1, 0}, {0, 1}, {1, 1}}},
}};

const std::array<Corner, 3>& CornersOf(bool flip, int t) {
    return flip ? kFlipped[static_cast<std::size_t>(t)] : kPlain[static_cast<std::size_t>(t)];
}

// Where the triangle across edge e (from corner e to corner e + 1) of triangle t lies.
struct Neighbour {
    int dx = 0;
    int dz = 0;
    int t = -1;
    // The neighbour's corner that is not on the shared edge.
    Corner third{};
};

using NeighbourTable = std::array<std::array<std::array<Neighbour, 3>, 2>, 2>;

bool SameCorner(Corner a, Corner b) {
    return a.dx == b.dx && a.dz == b.dz;
}

// Worked out once by matching corners, so that the two diagonal layouts cannot disagree with
// the corner tables above.
NeighbourTable BuildNeighbours() {
    NeighbourTable table{};
    for (int flip = 0; flip < 2; ++flip) {
        for (int t = 0; t < 2; ++t) {
            const auto& own = CornersOf(flip != 0, t);
            for (int e = 0; e < 3; ++e) {
                const Corner a = own[static_cast<std::size_t>(e)];
                const Corner b = own[static_cast<std::size_t>((e + 1) % 3)];
                Neighbour found;
                for (int dz = -1; dz <= 1 && found.t < 0; ++dz) {
                    for (int dx = -1; dx <= 1 && found.t < 0; ++dx) {
                        for (int u = 0; u < 2 && found.t < 0; ++u) {
                            if (dx == 0 && dz == 0 && u == t) continue;
                            const auto& other = CornersOf(flip != 0, u);
                            int shared = 0;
                            Corner third{};
                            for (const Corner c : other) {
                                const Corner moved{c.dx + dx, c.dz + dz};
                                if (SameCorner(moved, a) || SameCorner(moved, b)) {
                                    ++shared;
                                } else {
                                    third = moved;
                                }
                            }
                            if (shared == 2) found = Neighbour{dx, dz, u, third};
                        }
                    }
                }
                table[static_cast<std::size_t>(flip)][static_cast<std::size_t>(t)]
                     [static_cast<std::size_t>(e)] = found;
            }
        }
    }
    return table;
}

const NeighbourTable& Neighbours() {
    static const NeighbourTable table = BuildNeighbours();
    return table;
}

// The key btAdjustInternalEdgeContacts looks a triangle up by: the part id in the bits above
// the 21 bits of the triangle index.
int KeyOf(int part, int index) {
    return (part << 21) | index;
}

btVector3 Vertex(const HeightfieldEdgeInfo::Grid& g, int x, int z) {
    const float h = g.heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(g.width) +
                              static_cast<std::size_t>(x)];
    return btVector3(static_cast<btScalar>(x) * g.scale.x(), h * g.scale.y(),
                     static_cast<btScalar>(z) * g.scale.z());
}

// The in-plane direction from the edge (origin a, unit direction u) towards point p.
btVector3 Inward(const btVector3& a, const btVector3& u, const btVector3& p) {
    const btVector3 d = p - a;
    btVector3 in = d - u * u.dot(d);
    const btScalar len = in.length();
    return len > btScalar(0) ? in / len : btVector3(0, 0, 0);
}

}  // namespace

void HeightfieldEdgeInfo::ComputeTriangle(const Grid& g, int x, int z, int t,
                                          btTriangleInfoMap& map) {
    if (g.heights == nullptr || x < 0 || z < 0 || x > g.width - 2 || z > g.length - 2 || t < 0 ||
        t > 1) {
        return;
    }
    const auto& table = Neighbours()[g.flipQuadEdges ? 1 : 0];
    const auto& corners = CornersOf(g.flipQuadEdges, t);
    btVector3 p[3];
    for (int k = 0; k < 3; ++k) {
        const Corner c = corners[static_cast<std::size_t>(k)];
        p[k] = Vertex(g, x + c.dx, z + c.dz);
    }
    const int key = KeyOf(2 * x + t, z);
    btVector3 normal = (p[1] - p[0]).cross(p[2] - p[0]);
    if (normal.length2() < map.m_zeroAreaThreshold) {
        map.remove(btHashInt(key));
        return;
    }
    normal.normalize();
    btTriangleInfo info;
    btScalar* angles[3] = {&info.m_edgeV0V1Angle, &info.m_edgeV1V2Angle, &info.m_edgeV2V0Angle};
    for (int e = 0; e < 3; ++e) {
        const Neighbour& n = table[static_cast<std::size_t>(t)][static_cast<std::size_t>(e)];
        const int nx = x + n.dx;
        const int nz = z + n.dz;
        if (n.t < 0 || nx < 0 || nz < 0 || nx > g.width - 2 || nz > g.length - 2) continue;
        const btVector3& a = p[e];
        const btVector3& b = p[(e + 1) % 3];
        const btVector3& c = p[(e + 2) % 3];
        btVector3 u = b - a;
        if (u.length2() <= btScalar(0)) continue;
        u.normalize();
        const btVector3 other = Vertex(g, x + n.third.dx, z + n.third.dz);
        const btVector3 inA = Inward(a, u, c);
        const btVector3 inB = Inward(a, u, other);
        btScalar angle = 0;
        bool convex = false;
        // Half-planes that are (nearly) one plane have no edge worth correcting.
        if (inA.cross(inB).length2() >= map.m_planarEpsilon) {
            const btScalar between = btAcos(btClamped(inA.dot(inB), btScalar(-1), btScalar(1)));
            const btScalar bend = SIMD_PI - between;
            convex = normal.dot(inB) < btScalar(0);
            angle = convex ? -bend : bend;
        }
        *angles[e] = angle;
        if (convex) info.m_flags |= TRI_INFO_V0V1_CONVEX << e;
        // The neighbour's own winding decides whether its normal needs flipping to match the
        // one turned out of this triangle's.
        const auto& ncorners = CornersOf(g.flipQuadEdges, n.t);
        btVector3 q[3];
        for (int k = 0; k < 3; ++k) {
            const Corner cc = ncorners[static_cast<std::size_t>(k)];
            q[k] = Vertex(g, nx + cc.dx, nz + cc.dz);
        }
        btVector3 normalB = (q[1] - q[0]).cross(q[2] - q[0]);
        if (normalB.length2() > btScalar(0)) normalB.normalize();
        const btVector3 axis = a - b;
        const btVector3 turned = quatRotate(btQuaternion(axis, angle), normal);
        if (turned.dot(normalB) < btScalar(0)) info.m_flags |= TRI_INFO_V0V1_SWAP_NORMALB << e;
    }
    map.insert(btHashInt(key), info);
}

}  // namespace engine::physics_detail
