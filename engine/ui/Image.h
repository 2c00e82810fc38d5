#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite stretched over its rect (simple, or sliced with fixed borders), or, without a
// sprite, a rounded box the shader draws crisp at any scale, with an optional outline and a
// soft drop shadow. Sizes are in canvas units.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };

    Ref<Texture> sprite;
    Type type = Type::Simple;
    // Simple: fit the sprite inside the rect keeping its width over height.
    bool preserveAspect = false;
    // Sliced: the sprite's borders in its pixels (left, bottom, right, top), drawn at that many
    // canvas units while the centre stretches.
    Vector4 border;
    // Without a sprite: the box's corner radius, outline and shadow.
    float cornerRadius = 0.0f;
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();
    Color shadowColor = Color::Clear();
    Vector2 shadowOffset{0.0f, -8.0f};
    float shadowSoftness = 12.0f;

    void Populate(UiGeometry& out, float alpha) override;

    static void Reflect(TypeBuilder<Image>& type);
};

}  // namespace engine
