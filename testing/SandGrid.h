#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "game/sand/DigProfile.h"

namespace testkit {

// An upright sand plane of the engine alone, for physics tests and benchmarks: a square grid
// mesh facing the camera (local +Y is world -Z, local Z is world +Y) with a MeshCollider, dug to
// the game's profile (game::DugHeight) around a segment. The plane's origin is the world origin, so
// a world point (x, y) is the mesh's local (x, z) and the floor lies at world z = -minY.
class SandGrid {
public:
    // vertices per side over size metres.
    SandGrid(int vertices, float size, float minY = -4.0f) : minY_(minY) {
        mesh_ = engine::Mesh::MakeGrid(size, size, vertices - 1, vertices - 1);
        mesh_->MarkDynamic();
        // The bounds reach down to the floor, as the game sets them once for a dug plane.
        const engine::Bounds flat = mesh_->bounds();
        engine::Bounds deep;
        deep.SetMinMax({flat.min().x, minY, flat.min().z}, {flat.max().x, 0.0f, flat.max().z});
        mesh_->SetBounds(deep);
        vertices_ = mesh_->vertices();
        object_ = engine::GameObject::Create("Sand");
        object_->transform().SetRotation(
            engine::Quaternion::AngleAxis(-90.0f, engine::Vector3::Right()));
        collider_ = object_->AddComponent<engine::MeshCollider>();
        collider_->SetSharedMesh(mesh_.get());
    }

    engine::GameObject& object() const { return *object_; }
    engine::MeshCollider& collider() const { return *collider_; }
    engine::Mesh& mesh() const { return *mesh_; }
    float minY() const { return minY_; }

    // Lowers the vertices within radius of the world segment a-b into its working copy and
    // returns the mesh-local box of what it lowered (empty at the origin when nothing).
    engine::Bounds Dig(engine::Vector2 a, engine::Vector2 b, float radius) {
        const engine::Vector2 d = b - a;
        const float length2 = engine::Vector2::Dot(d, d);
        bool any = false;
        engine::Bounds changed;
        for (engine::Vector3& v : vertices_) {
            if (v.y <= minY_) continue;
            const engine::Vector2 p(v.x - a.x, v.z - a.y);
            const float t = length2 > 1e-6f
                                ? std::clamp(engine::Vector2::Dot(d, p) / length2, 0.0f, 1.0f)
                                : 0.0f;
            const engine::Vector2 off = p - d * t;
            const float dist2 = engine::Vector2::Dot(off, off);
            if (dist2 >= radius * radius) continue;
            const float target = game::DugHeight(dist2, radius, minY_);
            if (target >= v.y) continue;
            v.y = target;
            if (!any) {
                changed.SetMinMax(v, v);
                any = true;
            } else {
                changed.Encapsulate(v);
            }
        }
        return changed;
    }

    // Writes the working copy into the mesh, as the game uploads it once a frame.
    void Stage() { mesh_->SetVertices(vertices_); }
    // Assigns the mesh to the collider again, telling it where the vertices moved when a region
    // is given.
    void Assign(const engine::Bounds* region = nullptr) {
        if (region != nullptr) {
            collider_->SetSharedMesh(mesh_.get(), *region);
        } else {
            collider_->SetSharedMesh(mesh_.get());
        }
    }
    void Upload(const engine::Bounds* region = nullptr) {
        Stage();
        Assign(region);
    }
    // Back to undug sand (the collider still holds the dug shape until the next Upload).
    void Fill() {
        for (engine::Vector3& v : vertices_)
            v.y = 0.0f;
    }

    void DigAndUpload(engine::Vector2 a, engine::Vector2 b, float radius, bool hinted = false) {
        const engine::Bounds region = Dig(a, b, radius);
        Upload(hinted ? &region : nullptr);
    }

private:
    float minY_;
    std::unique_ptr<engine::Mesh> mesh_;
    std::vector<engine::Vector3> vertices_;
    engine::GameObject* object_ = nullptr;
    engine::MeshCollider* collider_ = nullptr;
};

}  // namespace testkit
