/*
 * Turns quads and rounded boxes into four vertices and six indices each, and extends the last draw
 * command when texture and placement match. Both shapes ask CommandFor for their command before
 * adding indices, because a new command records the current index count as its start.
 */
#include "engine/ui/UiGeometry.h"

#include <algorithm>

namespace engine {

UiDrawCommand& UiGeometry::CommandFor(const Texture* texture) {
    if (!commands.empty()) {
        UiDrawCommand& last = commands.back();
        // Only the last command is tried: joining an earlier one would change the draw order, and
        // its indices would no longer be contiguous.
        if (last.texture == texture && last.placement == placement_) return last;
    }
    UiDrawCommand c;
    c.texture = texture;
    c.firstIndex = static_cast<std::uint32_t>(indices.size());
    c.placement = placement_;
    commands.push_back(c);
    return commands.back();
}

// Splits the quad along its first and third corners: base 4 gives 4, 5, 6 and 4, 6, 7.
void UiGeometry::AddIndices(std::uint32_t base) {
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
    indices.push_back(base);
    indices.push_back(base + 2);
    indices.push_back(base + 3);
}

void UiGeometry::AddQuad(const Texture* texture, float x0, float y0, float x1, float y1, float u0,
                         float v0, float u1, float v1, Color color) {
    if (color.a <= 0.0f || x1 <= x0 || y1 <= y0) return;
    UiDrawCommand& cmd = CommandFor(texture);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const float textured = texture != nullptr ? 1.0f : 0.0f;
    UiVertex v;
    v.color = color;
    v.textured = textured;
    v.position = {x0, y0};
    v.uv = {u0, v0};
    vertices.push_back(v);
    v.position = {x0, y1};
    v.uv = {u0, v1};
    vertices.push_back(v);
    v.position = {x1, y1};
    v.uv = {u1, v1};
    vertices.push_back(v);
    v.position = {x1, y0};
    v.uv = {u1, v0};
    vertices.push_back(v);
    AddIndices(base);
    cmd.indexCount += 6;
}

void UiGeometry::AddBox(Vector2 centre, Vector2 halfSize, float radius, float softness,
                        Color color) {
    if (color.a <= 0.0f || halfSize.x <= 0.0f || halfSize.y <= 0.0f) return;
    UiDrawCommand& cmd = CommandFor(nullptr);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // A radius beyond the shorter half side would break the distance formula: half size 50 by 10
    // with radius 30 is held to 10.
    radius = std::clamp(radius, 0.0f, std::min(halfSize.x, halfSize.y));
    softness = std::max(softness, 0.0f);
    // Room for the soft edge and the antialiasing pixel outside the box.
    const float grow = softness + 1.0f;
    const float hx = halfSize.x + grow;
    const float hy = halfSize.y + grow;
    UiVertex v;
    v.color = color;
    v.uv = white_;
    // The true half size, not the grown one: with softness 4 the quad reaches 55 by 15 around a 50
    // by 10 box.
    v.halfSize = halfSize;
    v.radius = radius;
    v.softness = softness;
    const float xs[4] = {-hx, -hx, hx, hx};
    const float ys[4] = {-hy, hy, hy, -hy};
    for (int i = 0; i < 4; ++i) {
        v.local = {xs[i], ys[i]};
        v.position = {centre.x + xs[i], centre.y + ys[i]};
        vertices.push_back(v);
    }
    AddIndices(base);
    cmd.indexCount += 6;
}

}  // namespace engine
