#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/RenderVertex.h"

namespace engine {

class Mesh;
class MaterialPropertyBlock;

// What a camera sees from where: the inputs renderers need to face it and sort by distance.
struct CameraView {
    Vector3 position;
    Vector3 forward = Vector3::Forward();
    Vector3 up = Vector3::Up();
    Vector3 right = Vector3::Right();
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
};

// One draw: a cached mesh, or a range of the list's own vertices and indices (geometry rebuilt
// every frame: sprites, lines, trails, particles), with its transform and surface.
struct DrawItem {
    const Mesh* mesh = nullptr;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    Matrix4x4 model = Matrix4x4::Identity();
    ShaderKind shader = ShaderKind::Unlit;
    Color color = Color::White();
    const Texture* texture = nullptr;
    Vector4 vector{1.0f, 1.0f, 0.0f, 0.0f};
    bool transparent = false;
    // Both faces drawn (sprites, lines, particles).
    bool twoSided = false;
    int sortingOrder = 0;
    // Distance along the camera's forward, for back-to-front sorting.
    float depth = 0.0f;
};

// The draws of one camera for one frame; its buffers are reused from frame to frame.
struct DrawList {
    std::vector<DrawItem> items;
    std::vector<RenderVertex> vertices;
    std::vector<std::uint32_t> indices;

    void Clear() {
        items.clear();
        vertices.clear();
        indices.clear();
    }
    // Starts a draw over geometry that the caller appends next; finish with EndDynamic.
    DrawItem& BeginDynamic() {
        items.emplace_back();
        DrawItem& d = items.back();
        d.firstVertex = static_cast<std::uint32_t>(vertices.size());
        d.firstIndex = static_cast<std::uint32_t>(indices.size());
        return d;
    }
    // Closes the last dynamic draw; drops it when it got no triangles.
    void EndDynamic() {
        DrawItem& d = items.back();
        d.vertexCount = static_cast<std::uint32_t>(vertices.size()) - d.firstVertex;
        d.indexCount = static_cast<std::uint32_t>(indices.size()) - d.firstIndex;
        if (d.indexCount == 0) {
            vertices.resize(d.firstVertex);
            items.pop_back();
        }
    }
};

}  // namespace engine
