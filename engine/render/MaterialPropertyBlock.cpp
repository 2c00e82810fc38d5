/*
 * Stores named overrides as a flat list and reduces them to the one colour, texture and vector
 * that drawing needs. Setters go through Slot, which keeps at most one entry per name and kind and
 * moves it to the end when it is written again. Getters look up an exact name through Find, while
 * the Resolve methods scan the whole list, so the order of writes decides between aliases.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

bool MaterialPropertyBlock::IsColorName(const std::string& name) {
    return name == "_Color" || name == "_BaseColor";
}

bool MaterialPropertyBlock::IsTextureName(const std::string& name) {
    return name == "_MainTex" || name == "_BaseMap";
}

MaterialPropertyBlock::Entry& MaterialPropertyBlock::Slot(const std::string& name,
                                                          Entry::Kind kind) {
    // A written entry moves to the end, so that the order of entries is the order of writes.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->kind == kind && it->name == name) {
            // The entry is moved out before the erase destroys its element, and the loop returns
            // at once because the erase invalidates the iterator.
            Entry kept = std::move(*it);
            entries_.erase(it);
            entries_.push_back(std::move(kept));
            return entries_.back();
        }
    }
    entries_.push_back(Entry{name, kind, {}, {}, {}});
    return entries_.back();
}

// The kind is part of the key, so a colour and a vector may share a name. The first match is the
// only one, since Slot never adds a duplicate.
const MaterialPropertyBlock::Entry* MaterialPropertyBlock::Find(const std::string& name,
                                                                Entry::Kind kind) const {
    for (const Entry& e : entries_) {
        if (e.kind == kind && e.name == name) return &e;
    }
    return nullptr;
}

void MaterialPropertyBlock::SetColor(const std::string& name, Color value) {
    Slot(name, Entry::Kind::Color).color = value;
}

void MaterialPropertyBlock::SetTexture(const std::string& name, Texture* value) {
    Slot(name, Entry::Kind::Texture).texture = value;
}

void MaterialPropertyBlock::SetVector(const std::string& name, Vector4 value) {
    Slot(name, Entry::Kind::Vector).vector = value;
}

Color MaterialPropertyBlock::GetColor(const std::string& name, Color fallback) const {
    const Entry* e = Find(name, Entry::Kind::Color);
    return e != nullptr ? e->color : fallback;
}

// Null means either no entry or an entry without a live texture; HasTexture tells the two apart.
Texture* MaterialPropertyBlock::GetTexture(const std::string& name) const {
    const Entry* e = Find(name, Entry::Kind::Texture);
    return e != nullptr ? e->texture.get() : nullptr;
}

Vector4 MaterialPropertyBlock::GetVector(const std::string& name, Vector4 fallback) const {
    const Entry* e = Find(name, Entry::Kind::Vector);
    return e != nullptr ? e->vector : fallback;
}

bool MaterialPropertyBlock::HasColor(const std::string& name) const {
    return Find(name, Entry::Kind::Color) != nullptr;
}

bool MaterialPropertyBlock::HasTexture(const std::string& name) const {
    return Find(name, Entry::Kind::Texture) != nullptr;
}

bool MaterialPropertyBlock::HasVector(const std::string& name) const {
    return Find(name, Entry::Kind::Vector) != nullptr;
}

Color MaterialPropertyBlock::ResolveColor(Color materialColor) const {
    // The last write wins when both colour names were set.
    Color out = materialColor;
    for (const Entry& e : entries_) {
        if (e.kind == Entry::Kind::Color && IsColorName(e.name)) out = e.color;
    }
    return out;
}

Texture* MaterialPropertyBlock::ResolveTexture(Texture* materialTexture) const {
    Texture* out = materialTexture;
    for (const Entry& e : entries_) {
        // An entry whose texture is null or gone is passed over, so an earlier live override, or
        // else the material's texture, still applies.
        if (e.kind == Entry::Kind::Texture && IsTextureName(e.name) && e.texture) {
            out = e.texture.get();
        }
    }
    return out;
}

Vector4 MaterialPropertyBlock::ResolveVector(Vector4 materialVector) const {
    Vector4 out = materialVector;
    for (const Entry& e : entries_) {
        // The name is not tested: after "_FrameUV" and then "_Floor", the "_Floor" value is
        // returned.
        if (e.kind == Entry::Kind::Vector) out = e.vector;
    }
    return out;
}

}  // namespace engine
