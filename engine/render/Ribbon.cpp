/*
 * Turns a path of points into a flat strip facing the viewer, appended to a draw list. Build first
 * drops coincident points, then computes u and a direction per segment, and from these emits
 * either a mitred strip, whose segments share vertices at the joins, or separate quads with a fan
 * at each join. The working lists live in Scratch and are overwritten by each call, so one Scratch
 * must not serve two calls at once.
 */
#include "engine/render/Ribbon.h"

#include <algorithm>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

// The strip's across direction for a segment direction.
Vector3 Side(Vector3 dir, Vector3 viewForward) {
    // At right angles to both the segment and the view. The product vanishes when the segment runs
    // straight along the view, and then any perpendicular will do.
    Vector3 side = Vector3::Cross(dir, viewForward).Normalized();
    if (side == Vector3::Zero()) side = Vector3::AnyPerpendicular(dir);
    return side;
}

}  // namespace

void Ribbon::Build(const std::vector<Point>& input, bool loop, int cornerVertices,
                   Vector3 viewForward, DrawList& list) {
    Scratch scratch;
    Build(input, loop, cornerVertices, viewForward, list, scratch);
}

void Ribbon::Build(const std::vector<Point>& input, bool loop, int cornerVertices,
                   Vector3 viewForward, DrawList& list, Scratch& scratch) {
    // Points at one place give no direction; they are dropped.
    std::vector<Point>& pts = scratch.points;
    pts.clear();
    pts.reserve(input.size() + 1);
    for (const Point& p : input) {
        // The limit applies to a squared length, so points within about 1e-6 of the last kept one
        // are dropped, along with their width and colour.
        if (pts.empty() || (p.position - pts.back().position).SqrMagnitude() > 1e-12f) {
            pts.push_back(p);
        }
    }
    // A loop given as A B C A becomes A B C: the modulo below closes it, and the repeated point
    // would add a segment without direction.
    if (loop && pts.size() > 2 &&
        (pts.front().position - pts.back().position).SqrMagnitude() <= 1e-12f) {
        pts.pop_back();
    }
    if (pts.size() < 2) return;
    // Two points closed into a loop would only run the same strip there and back.
    if (loop && pts.size() < 3) loop = false;
    const std::size_t n = pts.size();
    const std::size_t segments = loop ? n : n - 1;
    // At least one with two points; said here, so that the static checks see it too.
    if (segments == 0) return;

    // u by length along the strip.
    std::vector<float>& u = scratch.u;
    // One value more than segments, since a loop's start is also its end. Sides of 3, 4 and 5 give
    // 0, 3, 7, 12, and after the division 0, 0.25, 0.58, 1.
    u.assign(segments + 1, 0.0f);
    for (std::size_t s = 0; s < segments; ++s) {
        u[s + 1] = u[s] + Vector3::Distance(pts[s].position, pts[(s + 1) % n].position);
    }
    const float total = u.back() > 0.0f ? u.back() : 1.0f;
    for (float& x : u)
        x /= total;

    std::vector<Vector3>& dirs = scratch.dirs;
    dirs.resize(segments);
    for (std::size_t s = 0; s < segments; ++s) {
        dirs[s] = (pts[(s + 1) % n].position - pts[s].position).Normalized();
    }

    auto emit = [&](Vector3 pos, float uu, float v, Color c) {
        list.vertices.push_back({pos, -viewForward, {uu, v}, c});
        return static_cast<std::uint32_t>(list.vertices.size() - 1);
    };
    auto quad = [&](std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1) {
        // a is the segment's start and b its end, 0 and 1 the two edges; both triangles share the
        // diagonal a0 to b1 and wind the same way.
        list.indices.insert(list.indices.end(), {a0, b0, b1, a0, b1, a1});
    };

    if (cornerVertices <= 0) {
        // Mitred: one pair of vertices per point, offset along the bisector of the sides.
        std::uint32_t prev0 = 0, prev1 = 0, first0 = 0, first1 = 0;
        for (std::size_t i = 0; i <= segments; ++i) {
            const std::size_t p = i % n;
            const bool hasIn = i > 0 || loop;
            const bool hasOut = i < segments || loop;
            // An open end uses its only segment for both directions, so the miter becomes that
            // segment's plain side. In a loop of 3 segments, point 0 takes (0 + 2) % 3 = 2, the
            // closing segment, as its incoming one.
            const Vector3 inDir = hasIn ? dirs[(i + segments - 1) % segments] : dirs[0];
            const Vector3 outDir = hasOut ? dirs[i % segments] : dirs[segments - 1];
            const Vector3 sIn = Side(inDir, viewForward);
            const Vector3 sOut = Side(outDir, viewForward);
            Vector3 miter = (sIn + sOut).Normalized();
            // The two sides cancel out where the path doubles straight back.
            if (miter == Vector3::Zero()) miter = sOut;
            // A sharp turn would push the miter far out; it is limited to four half-widths.
            const float scale = 1.0f / Mathf::Max(Vector3::Dot(miter, sOut), 0.25f);
            // Dividing by the cosine of half the turn keeps the strip's width even: a right-angle
            // turn seen face on gives 1 / 0.707, about 1.41.
            const Vector3 offset = miter * (pts[p].width * 0.5f * scale);
            // Sharing the first pair would run u backwards to 0 over the last quad. emit takes the
            // position by value, so it is copied before push_back can move the vertices.
            if (i == segments && loop) {
                // The closing pair repeats the first point's offsets with u = 1.
                const std::uint32_t c0 =
                    emit(list.vertices[first0].position, 1.0f, 0.0f, pts[p].color);
                const std::uint32_t c1 =
                    emit(list.vertices[first1].position, 1.0f, 1.0f, pts[p].color);
                quad(prev0, prev1, c0, c1);
                break;
            }
            const std::uint32_t v0 = emit(pts[p].position - offset, u[i], 0.0f, pts[p].color);
            const std::uint32_t v1 = emit(pts[p].position + offset, u[i], 1.0f, pts[p].color);
            if (i == 0) {
                first0 = v0;
                first1 = v1;
            } else {
                quad(prev0, prev1, v0, v1);
            }
            prev0 = v0;
            prev1 = v1;
        }
        return;
    }

    // Rounded: a quad per segment and a fan over the gap on the outer side of each join.
    for (std::size_t s = 0; s < segments; ++s) {
        const Point& a = pts[s];
        const Point& b = pts[(s + 1) % n];
        const Vector3 side = Side(dirs[s], viewForward);
        const std::uint32_t a0 = emit(a.position - side * (a.width * 0.5f), u[s], 0.0f, a.color);
        const std::uint32_t a1 = emit(a.position + side * (a.width * 0.5f), u[s], 1.0f, a.color);
        const std::uint32_t b0 =
            emit(b.position - side * (b.width * 0.5f), u[s + 1], 0.0f, b.color);
        const std::uint32_t b1 =
            emit(b.position + side * (b.width * 0.5f), u[s + 1], 1.0f, b.color);
        quad(a0, a1, b0, b1);
    }
    // An open strip of 4 points has 3 segments and 2 joins; a loop has a join at each point. Join
    // j lies at the end of segment j.
    const std::size_t joins = loop ? segments : segments - 1;
    for (std::size_t j = 0; j < joins; ++j) {
        const Vector3 inDir = dirs[j];
        const Vector3 outDir = dirs[(j + 1) % segments];
        const Point& p = pts[(j + 1) % n];
        // Seen along +z, a path going +x has sIn (0, -1, 0). If it turns to +y the dot product is
        // -1, so sign is 1 and the fan opens below, on the outer side.
        const Vector3 sIn = Side(inDir, viewForward);
        const Vector3 sOut = Side(outDir, viewForward);
        // The edges on the side the path turns away from open up.
        const float sign = Vector3::Dot(outDir, sIn) < 0.0f ? 1.0f : -1.0f;
        // At a loop's last join this is u = 1, although the point is pts[0].
        const float uu = u[j + 1];
        const std::uint32_t centre = emit(p.position, uu, 0.5f, p.color);
        std::uint32_t last = emit(p.position + sIn * (sign * p.width * 0.5f), uu,
                                  sign > 0.0f ? 1.0f : 0.0f, p.color);
        // With cornerVertices 2, t takes 1/3, 2/3 and 1, giving three triangles; the last one ends
        // on the outgoing quad's edge.
        for (int k = 1; k <= cornerVertices + 1; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(cornerVertices + 1);
            const Vector3 dir = Vector3::Slerp(sIn * sign, sOut * sign, t).Normalized();
            const std::uint32_t next =
                emit(p.position + dir * (p.width * 0.5f), uu, sign > 0.0f ? 1.0f : 0.0f, p.color);
            list.indices.insert(list.indices.end(), {centre, last, next});
            last = next;
        }
    }
}

}  // namespace engine
