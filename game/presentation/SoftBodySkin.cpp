#include "game/presentation/SoftBodySkin.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace game {

namespace {

constexpr float kHalfPi = 1.57079632679f;

// Catmull-Rom through p1..p2 with neighbours p0 and p3, at t in 0..1.
engine::Vector3 CatmullRom(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                           engine::Vector3 p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

}  // namespace

void SoftBodySkin::Awake() {
    if (!core) core = transform().parent();
    auto* filter = GetComponent<engine::MeshFilter>();
    if (filter == nullptr) return;
    mesh_ = filter->mesh();
    restDistances_.clear();
    if (const engine::Transform* centre = core.get()) {
        const engine::Vector3 c = transform().InverseTransformPoint(centre->position());
        for (const engine::Ref<engine::Transform>& node : nodes) {
            const engine::Transform* t = node.get();
            engine::Vector3 out = t != nullptr
                                      ? transform().InverseTransformPoint(t->position()) - c
                                      : engine::Vector3();
            out.z = 0.0f;
            restDistances_.push_back(out.Magnitude());
        }
    }
    Build();
}

// One grid of (rings + 1) x segments vertices from the outline (ring 0) to the middle, plus the
// middle point; triangles fixed once, positions rewritten every frame.
void SoftBodySkin::Build() {
    segments = std::max(segments, 8);
    rings = std::max(rings, 2);
    const int n = segments * rings + 1;
    std::vector<engine::Vector3> positions(static_cast<std::size_t>(n), engine::Vector3());
    // Texture coordinates as if the dome were seen flat from the camera: a disc.
    std::vector<engine::Vector2> uv(static_cast<std::size_t>(n), engine::Vector2(0.5f, 0.5f));
    for (int r = 0; r < rings; ++r) {
        const float spread = std::cos(kHalfPi * static_cast<float>(r) / static_cast<float>(rings));
        for (int s = 0; s < segments; ++s) {
            const float a = 4.0f * kHalfPi * static_cast<float>(s) / static_cast<float>(segments);
            uv[static_cast<std::size_t>(r * segments + s)] = engine::Vector2(
                0.5f + 0.5f * spread * std::cos(a), 0.5f + 0.5f * spread * std::sin(a));
        }
    }
    std::vector<int> triangles;
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * segments + s;
            const int b = r * segments + (s + 1) % segments;
            const int c = (r + 1) * segments + s;
            const int d = (r + 1) * segments + (s + 1) % segments;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    const int middle = n - 1;
    for (int s = 0; s < segments; ++s) {
        triangles.insert(triangles.end(), {(rings - 1) * segments + s, middle,
                                           (rings - 1) * segments + (s + 1) % segments});
    }
    mesh_->Clear();
    mesh_->SetVertices(positions);
    mesh_->SetUV(std::move(uv));
    mesh_->SetTriangles(std::move(triangles));
    mesh_->MarkDynamic();
    vertices_ = std::move(positions);
    outline_.assign(static_cast<std::size_t>(segments), engine::Vector3());
    ringPoints_.reserve(nodes.size());
    lastRing_.clear();
    lastRing_.reserve(nodes.size());
    LateUpdate();
}

void SoftBodySkin::LateUpdate() {
    engine::Transform* centre = core.get();
    if (mesh_ == nullptr || centre == nullptr || nodes.size() < 3) return;
    // No transform anywhere has moved since the last frame: the ring, and so the mesh, would
    // come out as they are (the ring's walk through every body's parent chain is the cost).
    std::size_t live = 0;
    for (const engine::Ref<engine::Transform>& node : nodes)
        live += node.get() != nullptr ? 1 : 0;
    const std::uint64_t stamp = engine::Transform::changeStamp();
    if (stamp == ringStamp_ && live == ringNodes_ && thickness == ringThickness_ &&
        squashGain == ringSquashGain_ && bulge == lastBulge_) {
        return;
    }
    ringStamp_ = stamp;
    ringNodes_ = live;
    ringThickness_ = thickness;
    ringSquashGain_ = squashGain;
    // The ring in this object's space, each body pushed out by the skin's thickness.
    const engine::Vector3 c = transform().InverseTransformPoint(centre->position());
    ringPoints_.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const engine::Transform* t = nodes[i].get();
        if (t == nullptr) continue;
        engine::Vector3 out = transform().InverseTransformPoint(t->position()) - c;
        out.z = 0.0f;
        const float length = out.Magnitude();
        if (length < 1e-4f) continue;
        const float rest = i < restDistances_.size() ? restDistances_[i] : length;
        const float drawn = std::max(rest + (length - rest) * squashGain, 0.2f * rest);
        ringPoints_.push_back(engine::Vector3(c.x, c.y, c.z) +
                              out * ((drawn + thickness) / length));
    }
    const int k = static_cast<int>(ringPoints_.size());
    if (k < 3) return;
    // A ball at rest draws the same skin frame after frame: keep the mesh (and its normals).
    if (c == lastCentre_ && bulge == lastBulge_ && ringPoints_ == lastRing_) return;
    lastCentre_ = c;
    lastBulge_ = bulge;
    lastRing_ = ringPoints_;
    for (int s = 0; s < segments; ++s) {
        const float u =
            static_cast<float>(s) * static_cast<float>(k) / static_cast<float>(segments);
        const int i = static_cast<int>(u);
        const float t = u - static_cast<float>(i);
        outline_[static_cast<std::size_t>(s)] =
            CatmullRom(ringPoints_[(i + k - 1) % k], ringPoints_[i % k], ringPoints_[(i + 1) % k],
                       ringPoints_[(i + 2) % k], t);
    }
    // A dome: each ring is the outline drawn in towards the middle and forward to the camera.
    for (int r = 0; r < rings; ++r) {
        const float angle = kHalfPi * static_cast<float>(r) / static_cast<float>(rings);
        const float spread = std::cos(angle);
        const float forward = -bulge * std::sin(angle);
        for (int s = 0; s < segments; ++s) {
            const engine::Vector3 o = outline_[static_cast<std::size_t>(s)];
            vertices_[static_cast<std::size_t>(r * segments + s)] = engine::Vector3(
                c.x + (o.x - c.x) * spread, c.y + (o.y - c.y) * spread, c.z + forward);
        }
    }
    vertices_.back() = engine::Vector3(c.x, c.y, c.z - bulge);
    mesh_->UpdateVertices(vertices_.data(), vertices_.size());
    mesh_->RecalculateNormals();
    mesh_->RecalculateBounds();
}

void SoftBodySkin::Reflect(engine::TypeBuilder<SoftBodySkin>& t) {
    t.Field("nodes", &SoftBodySkin::nodes)
        .Field("core", &SoftBodySkin::core)
        .Field("thickness", &SoftBodySkin::thickness)
        .Field("squashGain", &SoftBodySkin::squashGain)
        .Field("bulge", &SoftBodySkin::bulge)
        .Field("segments", &SoftBodySkin::segments)
        .Field("rings", &SoftBodySkin::rings);
}

}  // namespace game
