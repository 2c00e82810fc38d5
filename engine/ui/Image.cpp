/*
 * Turns an image into quads or boxes in surface pixels. Without a sprite it stacks shadow, outline
 * and fill boxes; with one it emits either nine sliced quads or a single quad, optionally shrunk
 * to the sprite's proportions. Lengths given in canvas units are first multiplied by the surface
 * scale.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

void Image::Populate(UiGeometry& out, float alpha) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) return;
    RectTransform::Rect r = rt->worldRect();
    const Vector2 s = rt->surfaceScale();
    // Radii, outline and softness are single numbers, so the larger axis scale serves for both
    // directions: a scale of (2, -3) gives 3.
    const float scale = std::max(std::abs(s.x), std::abs(s.y));
    const Texture* tex = sprite.get();
    if (tex == nullptr) {
        const Vector2 centre = r.center();
        const Vector2 half{r.width * 0.5f, r.height * 0.5f};
        const float radius = cornerRadius * scale;
        // The boxes are appended back to front: shadow, outline, then fill. A fully transparent
        // shadow, the default, adds no box.
        if (shadowColor.a > 0.0f) {
            out.AddBox({centre.x + shadowOffset.x * scale, centre.y + shadowOffset.y * scale}, half,
                       radius, shadowSoftness * scale, FinalColor(shadowColor, alpha));
        }
        const float outline = std::max(outlineWidth, 0.0f) * scale;
        if (outline > 0.0f) {
            out.AddBox(centre, half, radius, 0.0f, FinalColor(outlineColor, alpha));
            // The outline is a full-size box with a smaller fill on top, so it lies inside the
            // rect. With half size 50, radius 10 and outline 4, the fill has half size 46 and
            // radius 6, which keeps the corners concentric.
            out.AddBox(centre, {half.x - outline, half.y - outline},
                       std::max(radius - outline, 0.0f), 0.0f, FinalColor(color, alpha));
        } else {
            out.AddBox(centre, half, radius, 0.0f, FinalColor(color, alpha));
        }
        return;
    }
    const Color c = FinalColor(color, alpha);
    const float tw = static_cast<float>(tex->width());
    const float th = static_cast<float>(tex->height());
    if (type == Type::Sliced) {
        // Texture rows run bottom-up: v 0 is the bottom edge.
        const float bl = border.x * scale, bb = border.y * scale;
        const float br = border.z * scale, bt = border.w * scale;
        // Positions use scaled borders while texture coordinates use the raw ones. For a rect from
        // 0 to 200, left and right borders of 16, scale 2 and a texture 64 wide, the cuts fall at
        // 32 and 168 and sample u 0.25 and 0.75.
        const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
        const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
        const float us[4] = {0.0f, border.x / tw, 1.0f - border.z / tw, 1.0f};
        const float vs[4] = {0.0f, border.y / th, 1.0f - border.w / th, 1.0f};
        // Corner cells keep their border size, edge cells stretch along one axis and the centre
        // along both.
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                out.AddQuad(tex, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1],
                            vs[j + 1], c);
            }
        }
        return;
    }
    // The size checks prevent division by zero; an empty texture or rect falls through to the
    // plain quad.
    if (preserveAspect && tw > 0.0f && th > 0.0f && r.width > 0.0f && r.height > 0.0f) {
        const float aspect = tw / th;
        // A rect wider than the sprite loses width, otherwise height, and the rest is split
        // evenly. A square sprite in a 200x100 rect becomes 100 wide and moves right by 50. Only
        // the local copy of the rect changes.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    out.AddQuad(tex, r.x, r.y, r.x + r.width, r.y + r.height, 0.0f, 0.0f, 1.0f, 1.0f, c);
}

void Image::Reflect(TypeBuilder<Image>& type) {
    type.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("border", &Image::border)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("outlineWidth", &Image::outlineWidth)
        .Field("outlineColor", &Image::outlineColor)
        .Field("shadowColor", &Image::shadowColor)
        .Field("shadowOffset", &Image::shadowOffset)
        .Field("shadowSoftness", &Image::shadowSoftness);
}

}  // namespace engine
