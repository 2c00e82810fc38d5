/*
 * Maps property names onto a material's single colour, texture and vector slots, using the same
 * alias tests as MaterialPropertyBlock, and copies or reflects those slots.
 */
#include "engine/render/Material.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

void Material::SetColor(const std::string& name, Color color) {
    if (MaterialPropertyBlock::IsColorName(name)) color_ = color;
}

void Material::SetTexture(const std::string& name, Texture* texture) {
    if (MaterialPropertyBlock::IsTextureName(name)) mainTexture_ = texture;
}

// Every name that is neither a colour nor a texture alias shares one slot, so writing "_Floor"
// replaces what "_FrameUV" wrote.
void Material::SetVector(const std::string& name, Vector4 v) {
    if (!MaterialPropertyBlock::IsColorName(name) && !MaterialPropertyBlock::IsTextureName(name)) {
        vector_ = v;
    }
}

std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>(shader_);
    copy->SetName(name());
    copy->color_ = color_;
    // Copies the reference only, so both materials point at the same texture.
    copy->mainTexture_ = mainTexture_;
    copy->vector_ = vector_;
    return copy;
}

void Material::Reflect(TypeBuilder<Material>& type) {
    type.Field("shader", &Material::shader_)
        .Field("color", &Material::color_)
        .Field("mainTexture", &Material::mainTexture_)
        .Field("vector", &Material::vector_);
}

}  // namespace engine
