#include "game/sand/SandWalls.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/sand/PlaneDeformer.h"
#include "game/sand/SandSurface.h"

namespace game {

namespace {

using engine::Vector2;
using engine::Vector3;

// The walls reach this far below the floor, so that no pixel of sky shows along the seam where
// a floor dug to the edge meets its wall.
constexpr float kBelowFloor = 0.02f;
// How far the flat sand reaches past a walled edge: the view of a phone down to 9:20 (360 x 800)
// reaches 0.2 m past the top and bottom edges of an 8 x 14 plane; a screen as narrow as 9:25
// still sees sand.
constexpr float kBeyond = 2.0f;

}  // namespace

SandWalls::SandWalls() = default;
SandWalls::~SandWalls() = default;

std::unique_ptr<engine::Mesh> SandWalls::Build(Vector2 size, float floorY, const bool (&edges)[4]) {
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !(floorY < 0.0f) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !std::isfinite(floorY))
        return nullptr;
    if (!edges[0] && !edges[1] && !edges[2] && !edges[3]) return nullptr;
    const float hx = size.x * 0.5f, hz = size.y * 0.5f, lowest = floorY - kBelowFloor;
    // Each side's ends, in the order of edges (left, right, bottom, top), running so that the
    // inward normal is a quarter turn from their direction.
    const Vector2 ends[4][2] = {{{-hx, hz}, {-hx, -hz}},
                                {{hx, -hz}, {hx, hz}},
                                {{-hx, -hz}, {hx, -hz}},
                                {{hx, hz}, {-hx, hz}}};
    std::vector<Vector3> vertices, normals;
    std::vector<engine::Vector2> uv;
    std::vector<int> triangles;
    // One flat quad, corners in order around it, facing n.
    const auto quad = [&](const Vector3(&corners)[4], Vector3 n) {
        const int base = static_cast<int>(vertices.size());
        const Vector2 cornerUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            vertices.push_back(corners[i]);
            normals.push_back(n);
            uv.push_back(cornerUv[i]);
        }
        // Front faces wind clockwise seen from in front, which puts Cross(b - a, c - a) along n.
        const auto face = [&](int p, int q, int r) {
            const Vector3 w = Vector3::Cross(vertices[q] - vertices[p], vertices[r] - vertices[p]);
            if (Vector3::Dot(w, n) < 0.0f) std::swap(q, r);
            triangles.insert(triangles.end(), {p, q, r});
        };
        face(base, base + 1, base + 2);
        face(base, base + 2, base + 3);
    };
    for (int side = 0; side < 4; ++side) {
        if (!edges[side]) continue;
        const Vector2 a = ends[side][0], b = ends[side][1];
        const Vector3 n = Vector3(-(b.y - a.y), 0.0f, b.x - a.x).Normalized();
        quad({{a.x, 0.0f, a.y}, {b.x, 0.0f, b.y}, {b.x, lowest, b.y}, {a.x, lowest, a.y}}, n);
        // The flat sand beyond the edge, out past its corners.
        const Vector3 out = n * -kBeyond;
        const Vector3 along = Vector3(b.x - a.x, 0.0f, b.y - a.y).Normalized() * kBeyond;
        const Vector3 a0 = Vector3(a.x, 0.0f, a.y) - along, b0 = Vector3(b.x, 0.0f, b.y) + along;
        quad({a0, b0, b0 + out, a0 + out}, Vector3::Up());
    }
    auto mesh = std::make_unique<engine::Mesh>();
    mesh->SetName("SandWalls");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

void SandWalls::Awake() {
    const engine::Transform* parent = transform().parent();
    if (parent == nullptr) return;
    const SandSurface* surface = parent->gameObject().GetComponent<SandSurface>();
    if (surface == nullptr) return;
    const PlaneDeformer* deformer = parent->gameObject().GetComponent<PlaneDeformer>();
    const bool edges[4] = {left, right, bottom, top};
    mesh_ = Build(surface->size, deformer != nullptr ? deformer->minY : -4.0f, edges);
    if (auto* filter = gameObject().GetComponent<engine::MeshFilter>(); filter != nullptr)
        filter->SetSharedMesh(mesh_.get());
}

void SandWalls::Reflect(engine::TypeBuilder<SandWalls>& t) {
    t.Field("left", &SandWalls::left)
        .Field("right", &SandWalls::right)
        .Field("bottom", &SandWalls::bottom)
        .Field("top", &SandWalls::top);
}

}  // namespace game
