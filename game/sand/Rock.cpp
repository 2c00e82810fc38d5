/*
 * Turns a closed 2D outline into a solid prism mesh and gives it to the renderer and the physics
 * of the same object. BuildPrism rejects outlines it cannot fill, puts the corners in
 * counter-clockwise order, triangulates them once, uses those triangles for both caps and then
 * adds a quad for each edge. Awake keeps the result in mesh_, which owns it, while the filter and
 * collider are given only a pointer or reference to it.
 */
#include "game/sand/Rock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Vector3.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace game {

namespace {

using engine::Vector2;
using engine::Vector3;

// Each ear clipped may test every remaining corner against the others, so the worst case grows
// with the cube of the corner count; this bounds the time spent in Awake.
constexpr std::size_t kMaxCorners = 256;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. For (0,0), (1,0), (0,1) it gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Needs a, b, c counter-clockwise. A point on an edge counts as inside, so a corner that merely
// touches a candidate ear blocks it.
bool Inside(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// Triangles of a counter-clockwise simple polygon by ear clipping, as index triples; empty when
// no ear can be found (the outline crosses itself).
std::vector<int> Triangulate(const std::vector<Vector2>& poly) {
    // Holds positions in poly, not points, so the triples in out stay valid while this list
    // shrinks.
    std::vector<int> left(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i)
        left[i] = static_cast<int>(i);
    std::vector<int> out;
    // Each round removes one corner, so n corners give n - 2 triangles: a pentagon takes two
    // rounds and the closing triple makes the third.
    while (left.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size() && !clipped; ++i) {
            const int a = left[(i + left.size() - 1) % left.size()], b = left[i],
                      c = left[(i + 1) % left.size()];
            if (Cross(poly[a], poly[b], poly[c]) <= 0.0f) continue;  // a reflex corner
            bool empty = true;
            for (int j : left) {
                if (j == a || j == b || j == c) continue;
                if (Inside(poly[j], poly[a], poly[b], poly[c])) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // A full round without an ear would repeat forever, so the triangles gathered so far are
        // dropped and the caller sees an empty result.
        if (!clipped) return {};
    }
    // Reads three entries unconditionally, so the caller must pass at least three corners, as
    // BuildPrism does.
    out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

}  // namespace

Rock::Rock() = default;
Rock::~Rock() = default;

std::unique_ptr<engine::Mesh> Rock::BuildPrism(const std::vector<Vector2>& outline, float front,
                                               float back) {
    if (outline.size() < 3 || outline.size() > kMaxCorners) return nullptr;
    for (const Vector2& p : outline) {
        // Must come before the area test: a NaN area compares false with everything and would slip
        // through it.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
    }
    std::vector<Vector2> poly = outline;
    // The shoelace sum, which is twice the signed area: a counter-clockwise unit square gives 2, a
    // clockwise one -2.
    float area = 0.0f;
    for (std::size_t i = 0; i < poly.size(); ++i)
        area += Cross({0, 0}, poly[i], poly[(i + 1) % poly.size()]);
    if (std::fabs(area) < 1e-6f) return nullptr;
    // The ear test and the outward edge normals below both rely on counter-clockwise order.
    if (area < 0.0f) std::reverse(poly.begin(), poly.end());
    const std::vector<int> caps = Triangulate(poly);
    if (caps.empty()) return nullptr;

    // A negative reach counts as 0. The defaults 2.05 and 2 give z from -2.05 to 2.
    const float zFront = -std::max(front, 0.0f), zBack = std::max(back, 0.0f);
    // A texture lies across the outline's square bounds, unstretched (and inside 0..1, so that
    // it needs no repeat).
    Vector2 lo = poly[0], hi = poly[0];
    for (const Vector2& p : poly) {
        lo = Vector2::Min(lo, p);
        hi = Vector2::Max(hi, p);
    }
    // The longer side scales both axes: an outline 4 wide and 2 high gets u from 0 to 1 and v from
    // 0 to 0.5.
    const float side = std::max(std::max(hi.x - lo.x, hi.y - lo.y), 1e-6f);
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    const float depth = std::max(zBack - zFront, 1e-6f);
    // The caps take the outline's place in the square; an edge's face runs along it and back.
    const auto add = [&](Vector3 v, Vector3 n) {
        vertices.push_back(v);
        normals.push_back(n);
        if (n.z != 0.0f) {
            uv.emplace_back((v.x - lo.x) / side, (v.y - lo.y) / side);
        } else {
            // The x and y offsets add up to at most twice the side, hence the divisor; on a 2 by 2
            // square the far corner gives (2 + 2) / 4 = 1.
            uv.emplace_back((v.x - lo.x + v.y - lo.y) / (2.0f * side), (v.z - zFront) / depth);
        }
        return static_cast<int>(vertices.size() - 1);
    };
    // Front faces are clockwise seen from outside, which puts Cross(b - a, c - a) along n.
    const auto face = [&](int a, int b, int c, Vector3 n) {
        const Vector3 w = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // Swapping two corners reverses the winding, so callers need not care which way round they
        // pass a triangle, but its vertices must have been added already.
        if (Vector3::Dot(w, n) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    };
    // The face towards the camera (-Z) and the one away from it.
    for (float z : {zFront, zBack}) {
        const Vector3 n(0, 0, z == zFront ? -1.0f : 1.0f);
        // Each cap has its own copy of the corners because the normals differ; base shifts the
        // shared cap indices to that copy.
        const int base = static_cast<int>(vertices.size());
        for (const Vector2& p : poly)
            add({p.x, p.y, z}, n);
        for (std::size_t t = 0; t < caps.size(); t += 3)
            face(base + caps[t], base + caps[t + 1], base + caps[t + 2], n);
    }
    // One flat quad per edge, facing out of the counter-clockwise outline.
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
        // Turning the edge's direction a quarter clockwise points it outwards: the bottom edge
        // from (0,0) to (1,0) gives (0,-1).
        const Vector3 n = Vector3(b.y - a.y, -(b.x - a.x), 0).Normalized();
        // Four fresh vertices per edge keep the shading flat. With the caps, a square comes to 24
        // vertices and 12 triangles.
        const int p0 = add({a.x, a.y, zFront}, n), p1 = add({b.x, b.y, zFront}, n);
        const int p2 = add({b.x, b.y, zBack}, n), p3 = add({a.x, a.y, zBack}, n);
        face(p0, p1, p2, n);
        face(p0, p2, p3, n);
    }
    auto mesh = std::make_unique<engine::Mesh>();
    mesh->SetName("Rock");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

void Rock::Awake() {
    mesh_ = BuildPrism(outline, front, back);
    // A failed build leaves the filter and collider with whatever they had.
    if (!mesh_) {
        std::fprintf(stderr, "rock: \"%s\" has no outline to build (%zu corners)\n",
                     gameObject().name().c_str(), outline.size());
        return;
    }
    if (auto* filter = gameObject().GetComponent<engine::MeshFilter>(); filter != nullptr)
        filter->SetSharedMesh(mesh_.get());
    if (auto* collider = gameObject().GetComponent<engine::MeshCollider>(); collider != nullptr)
        collider->SetSharedMesh(engine::Ref<engine::Mesh>(mesh_.get()));
}

void Rock::Reflect(engine::TypeBuilder<Rock>& t) {
    t.Field("outline", &Rock::outline).Field("front", &Rock::front).Field("back", &Rock::back);
}

}  // namespace game
