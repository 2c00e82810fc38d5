#pragma once

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

// Draws a texture as a quad in its object's local X-Y plane, centred on the object and sized by
// the texture's pixels per unit, facing -Z (the camera); transparent, sorted back to front.
class SpriteRenderer : public Renderer {
public:
    // Null draws nothing.
    Texture* sprite() const { return sprite_.get(); }
    void SetSprite(Texture* sprite) { sprite_ = sprite; }
    // Tint multiplied with the texture and the material colour.
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }

    // The quad's size in local metres (zero without a sprite).
    Vector2 size() const;

    Bounds bounds() const override;
    void Collect(const CameraView& view, DrawList& list) override;

    static void Reflect(TypeBuilder<SpriteRenderer>& type);

private:
    Ref<Texture> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
