#pragma once

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

// Per-renderer overrides of a shared material's properties, by name. The shaders read three:
// the colour ("_Color" or "_BaseColor"), the main texture ("_MainTex" or "_BaseMap") and the
// four-float property ("_FrameUV", the uv scale and offset, or "_Floor" for sand; any vector
// name feeds that slot). A renderer keeps its own copy (Renderer::SetPropertyBlock).
class MaterialPropertyBlock {
public:
    void SetColor(const std::string& name, Color value);
    void SetTexture(const std::string& name, Texture* value);
    void SetVector(const std::string& name, Vector4 value);

    // The value set under name, or fallback when none was (or the texture is gone).
    Color GetColor(const std::string& name, Color fallback = Color::White()) const;
    Texture* GetTexture(const std::string& name) const;
    Vector4 GetVector(const std::string& name, Vector4 fallback = Vector4::Zero()) const;
    bool HasColor(const std::string& name) const;
    bool HasTexture(const std::string& name) const;
    bool HasVector(const std::string& name) const;

    bool isEmpty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

    // What the shaders see: the block's value for the slot, else the given default.
    Color ResolveColor(Color materialColor) const;
    Texture* ResolveTexture(Texture* materialTexture) const;
    Vector4 ResolveVector(Vector4 materialVector) const;

    static bool IsColorName(const std::string& name);
    static bool IsTextureName(const std::string& name);

private:
    struct Entry {
        enum class Kind { Color, Texture, Vector };
        std::string name;
        Kind kind = Kind::Color;
        Color color;
        Ref<Texture> texture;
        Vector4 vector;
    };
    Entry& Slot(const std::string& name, Entry::Kind kind);
    const Entry* Find(const std::string& name, Entry::Kind kind) const;

    std::vector<Entry> entries_;
};

}  // namespace engine
