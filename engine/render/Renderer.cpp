/*
 * Keeps the program-wide list of enabled renderers and works out the surface each one draws with.
 * OnEnable and OnDisable add and remove entries, Active drops dead ones and hands out bare
 * pointers, and ApplySurface combines material, fallback shader and property block into a draw
 * item.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// A function-local static is built on first use, so the list exists however early a renderer is
// enabled.
std::vector<Ref<Renderer>>& Registry() {
    static std::vector<Ref<Renderer>> registry;
    return registry;
}

}  // namespace

Renderer::~Renderer() = default;

Material* Renderer::material() {
    Material* shared = sharedMaterial_.get();
    // Already the private copy. If SetSharedMaterial has put in another material since, the
    // pointers differ and a new clone replaces the old copy, which is deleted; pointers from
    // earlier calls end there.
    if (ownMaterial_ != nullptr && shared == ownMaterial_.get()) return shared;
    ownMaterial_ = shared != nullptr ? shared->Clone() : std::make_unique<Material>();
    if (shared != nullptr) ownMaterial_->SetName(shared->name() + " (Instance)");
    sharedMaterial_ = ownMaterial_.get();
    return ownMaterial_.get();
}

Bounds Renderer::bounds() const {
    return Bounds(transform().position(), Vector3::Zero());
}

std::vector<Renderer*> Renderer::Active() {
    std::vector<Renderer*> out;
    Active(out);
    return out;
}

void Renderer::Active(std::vector<Renderer*>& out) {
    auto& registry = Registry();
    out.clear();
    out.reserve(registry.size());
    // Objects torn down without OnDisable (an engine reset) leave dead entries behind.
    registry.erase(
        std::remove_if(registry.begin(), registry.end(), [](const Ref<Renderer>& r) { return !r; }),
        registry.end());
    for (const Ref<Renderer>& r : registry)
        out.push_back(r.get());
}

void Renderer::OnEnable() {
    Registry().emplace_back(this);
}

void Renderer::OnDisable() {
    auto& registry = Registry();
    // Dead entries go in the same pass, and the rest keep their enabling order.
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [this](const Ref<Renderer>& r) { return !r || r == this; }),
                   registry.end());
}

void Renderer::ApplySurface(DrawItem& item, ShaderKind fallbackShader) const {
    const Material* m = sharedMaterial_.get();
    item.shader = m != nullptr ? m->shader() : fallbackShader;
    item.color = propertyBlock_.ResolveColor(m != nullptr ? m->color() : Color::White());
    item.texture = propertyBlock_.ResolveTexture(m != nullptr ? m->mainTexture() : nullptr);
    item.vector =
        propertyBlock_.ResolveVector(m != nullptr ? m->vector() : Vector4(1.0f, 1.0f, 0.0f, 0.0f));
    // The shader alone decides this: a colour with alpha below 1 does not make a Lit draw
    // transparent.
    item.transparent = item.shader == ShaderKind::Sprite;
    item.sortingOrder = sortingOrder_;
}

void Renderer::Reflect(TypeBuilder<Renderer>& type) {
    type.Field("material", &Renderer::sharedMaterial_)
        .Field("sortingOrder", &Renderer::sortingOrder_);
}

}  // namespace engine
