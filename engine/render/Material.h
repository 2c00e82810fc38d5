#pragma once

#include <memory>
#include <string>

#include "engine/content/DataAsset.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

template <class T>
class TypeBuilder;

// Which of the built-in shaders a material draws with. Unlit: colour x texture x vertex colour.
// Lit: the same under the directional light. Sand: lit, blending from the colour at the surface
// (local Y 0) to the floor colour below it. Sprite: unlit with alpha blending, drawn after the
// opaque objects, back to front.
enum class ShaderKind { Unlit, Lit, Sand, Sprite };

// How a surface looks: a shader, a colour, a main texture and one four-float property. An
// asset loaded from {"assetType": "Material", "fields": {...}} or made in code; renderers
// share it and override per renderer through a MaterialPropertyBlock.
class Material : public DataAsset {
public:
    Material() = default;
    explicit Material(ShaderKind shader) : shader_(shader) {}

    ShaderKind shader() const { return shader_; }
    void SetShader(ShaderKind shader) { shader_ = shader; }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Null when none is set or the texture is gone: the shaders then sample white.
    Texture* mainTexture() const { return mainTexture_.get(); }
    void SetMainTexture(Texture* texture) { mainTexture_ = texture; }
    // Unlit, Lit and Sprite: uv scale (xy) and offset (zw). Sand: the floor colour (xyz) and the
    // depth in metres below the surface at which it is reached (w); a w of 0 or less gives a
    // brown floor 4 m down.
    Vector4 vector() const { return vector_; }
    void SetVector(Vector4 v) { vector_ = v; }

    // By property name, as MaterialPropertyBlock names them; other names are ignored.
    void SetColor(const std::string& name, Color color);
    void SetTexture(const std::string& name, Texture* texture);
    void SetVector(const std::string& name, Vector4 v);

    // Drawn after the opaque objects with alpha blending, back to front.
    bool isTransparent() const { return shader_ == ShaderKind::Sprite; }

    // A new material with the same properties, owned by the caller.
    std::unique_ptr<Material> Clone() const;

    static void Reflect(TypeBuilder<Material>& type);

private:
    ShaderKind shader_ = ShaderKind::Unlit;
    Color color_ = Color::White();
    Ref<Texture> mainTexture_;
    Vector4 vector_{1.0f, 1.0f, 0.0f, 0.0f};
};

}  // namespace engine
