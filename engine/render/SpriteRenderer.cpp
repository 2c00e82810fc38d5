/*
 * Draws a texture as a single quad rebuilt on each Collect call. The size follows from the
 * texture's pixels and its pixels per unit, and both the bounds and the vertices are derived from
 * it. Vertices stay in local space, and the model matrix places them.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

namespace engine {

Vector2 SpriteRenderer::size() const {
    const Texture* t = sprite_.get();
    if (t == nullptr) return Vector2::Zero();
    return {static_cast<float>(t->width()) / t->pixelsPerUnit(),
            static_cast<float>(t->height()) / t->pixelsPerUnit()};
}

Bounds SpriteRenderer::bounds() const {
    // Transforming all four corners lets the box grow with rotation and scale; a 2 x 1 quad turned
    // 90 degrees about Z gives a box 1 wide and 2 high.
    const Vector2 s = size() * 0.5f;
    Bounds b(transform().position(), Vector3::Zero());
    for (float x : {-s.x, s.x}) {
        for (float y : {-s.y, s.y})
            b.Encapsulate(transform().TransformPoint({x, y, 0.0f}));
    }
    return b;
}

void SpriteRenderer::Collect(const CameraView& view, DrawList& list) {
    Texture* t = sprite_.get();
    if (t == nullptr) return;
    const Vector2 h = size() * 0.5f;
    DrawItem& d = list.BeginDynamic();
    d.model = transform().localToWorldMatrix();
    ApplySurface(d, ShaderKind::Sprite);
    // The sprite's own texture unless a property block names another.
    d.texture = propertyBlock_.ResolveTexture(t);
    d.transparent = true;
    d.twoSided = true;
    // Distance along the view direction, not straight-line distance to the camera.
    d.depth = Vector3::Dot(d.model.GetPosition() - view.position, view.forward);
    // Flipping swaps the texture coordinates and leaves the corners alone, so winding and bounds
    // do not change.
    const float u0 = flipX_ ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float v0 = flipY_ ? 1.0f : 0.0f, v1 = 1.0f - v0;
    // Taken before the pushes, because indices count from the start of the shared list: with 8
    // vertices present they become 8, 11, 10 and 8, 10, 9.
    const auto base = static_cast<std::uint32_t>(list.vertices.size());
    const Vector3 n = Vector3::Back();
    list.vertices.push_back({{-h.x, -h.y, 0.0f}, n, {u0, v0}, color_});
    list.vertices.push_back({{h.x, -h.y, 0.0f}, n, {u1, v0}, color_});
    list.vertices.push_back({{h.x, h.y, 0.0f}, n, {u1, v1}, color_});
    list.vertices.push_back({{-h.x, h.y, 0.0f}, n, {u0, v1}, color_});
    list.indices.insert(list.indices.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
    list.EndDynamic();
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& type) {
    type.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite_)
        .Field("color", &SpriteRenderer::color_)
        .Field("flipX", &SpriteRenderer::flipX_)
        .Field("flipY", &SpriteRenderer::flipY_);
}

}  // namespace engine
