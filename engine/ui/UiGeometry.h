#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace engine {

class Texture;

// One interface vertex as the interface shader reads it: surface position, texture
// coordinates, colour, and a rounded-box description that the fragment shader turns into a
// crisp edge at any scale (half size 0 or less draws no box: texture only).
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
    // The fragment's offset from the box centre, the box's half size, its corner radius and
    // edge softness, all in surface pixels.
    Vector2 local;
    Vector2 halfSize;
    float radius = 0.0f;
    float softness = 0.0f;
    // 0: coverage from the glyph atlas's single channel; 1: a colour texture.
    float textured = 0.0f;
};

// A run of indices drawn with one texture (null: the glyph atlas).
struct UiDrawCommand {
    const Texture* texture = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    // Index into UiGeometry::placements: how the surface maps to the screen.
    std::uint32_t placement = 0;
};

// Where a canvas's surface goes: the screen (pixels) or a plane in the world.
struct UiPlacement {
    bool world = false;
    // World space: the canvas object's matrix, column-major (surface units are its local units).
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The interface's geometry for one frame: every canvas's quads in draw order, merged into as
// few commands as texture changes allow. Its buffers are reused from frame to frame.
class UiGeometry {
public:
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    std::vector<UiPlacement> placements;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        placements.clear();
    }
    // Later quads go to this placement.
    void BeginPlacement(const UiPlacement& placement) {
        placements.push_back(placement);
        placement_ = static_cast<std::uint32_t>(placements.size() - 1);
    }

    // An axis-aligned textured quad from (x0, y0) to (x1, y1) on the surface.
    void AddQuad(const Texture* texture, float x0, float y0, float x1, float y1, float u0, float v0,
                 float u1, float v1, Color color);
    // A rounded box centred at centre with half size and corner radius, softened by softness
    // pixels (0 gives a one-pixel antialiased edge), in one colour.
    void AddBox(Vector2 centre, Vector2 halfSize, float radius, float softness, Color color);
    // The atlas's white texel, for boxes; set by the atlas owner.
    void SetWhiteTexel(Vector2 uv) { white_ = uv; }

private:
    UiDrawCommand& CommandFor(const Texture* texture);
    void AddIndices(std::uint32_t base);

    Vector2 white_;
    std::uint32_t placement_ = 0;
};

}  // namespace engine
