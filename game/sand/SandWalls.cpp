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
    for (int side = 0; side < 4; ++side) {
        if (!edges[side]) continue;
        const Vector2 a = ends[side][0], b = ends[side][1];
        const Vector3 n = Vector3(-(b.y - a.y), 0.0f, b.x - a.x).Normalized();
        const int base = static_cast<int>(vertices.size());
        const Vector3 quad[4] = {
            {a.x, 0.0f, a.y}, {b.x, 0.0f, b.y}, {b.x, lowest, b.y}, {a.x, lowest, a.y}};
        const Vector2 quadUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            vertices.push_back(quad[i]);
            normals.push_back(n);
            uv.push_back(quadUv[i]);
        }
        // Front faces wind clockwise seen from in front, which puts Cross(b - a, c - a) along n.
        const auto face = [&](int p, int q, int r) {
            const Vector3 w = Vector3::Cross(vertices[q] - vertices[p], vertices[r] - vertices[p]);
            if (Vector3::Dot(w, n) < 0.0f) std::swap(q, r);
            triangles.insert(triangles.end(), {p, q, r});
        };
        face(base, base + 1, base + 2);
        face(base, base + 2, base + 3);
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
