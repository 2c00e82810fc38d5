/*
 * Keeps a shared list of enabled lights in the order they were enabled: OnEnable appends,
 * OnDisable removes, and main returns the front one.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

std::vector<Ref<Light>>& Registry() {
    static std::vector<Ref<Light>> registry;
    return registry;
}

}  // namespace

Light* Light::main() {
    auto& r = Registry();
    // Drops references that no longer hold a light, so the front entry is usable. When the first
    // light is disabled, the next oldest takes over.
    r.erase(std::remove_if(r.begin(), r.end(), [](const Ref<Light>& l) { return !l; }), r.end());
    return r.empty() ? nullptr : r.front().get();
}

Vector3 Light::direction() const {
    return transform().forward();
}

void Light::OnEnable() {
    Registry().emplace_back(this);
}

void Light::OnDisable() {
    auto& r = Registry();
    r.erase(
        std::remove_if(r.begin(), r.end(), [this](const Ref<Light>& l) { return !l || l == this; }),
        r.end());
}

void Light::Reflect(TypeBuilder<Light>& type) {
    type.Field("color", &Light::color_)
        .Field("intensity", &Light::intensity_)
        .Field("ambientColor", &Light::ambientColor_);
}

}  // namespace engine
