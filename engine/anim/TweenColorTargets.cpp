/*
 * Forwards colour reads and writes to one program-wide set of functions, which Install replaces as
 * a whole. Until they are installed, no component counts as a graphic, a read gives white and a
 * write does nothing.
 */
#include "engine/anim/TweenColorTargets.h"

#include <utility>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

// Built on first use, so Install works even during static initialisation.
TweenColorTargets::Hooks& TheHooks() {
    static TweenColorTargets::Hooks hooks;
    return hooks;
}

}  // namespace

void TweenColorTargets::Install(Hooks hooks) {
    TheHooks() = std::move(hooks);
}

bool TweenColorTargets::IsGraphic(const Component* component) {
    const Hooks& h = TheHooks();
    return component != nullptr && h.isGraphic && h.isGraphic(*component);
}

Component* TweenColorTargets::GraphicOn(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (IsGraphic(c.get())) return c.get();
    }
    return nullptr;
}

Color TweenColorTargets::GetColor(const Component& graphic) {
    const Hooks& h = TheHooks();
    return h.getColor ? h.getColor(graphic) : Color::White();
}

void TweenColorTargets::SetColor(Component& graphic, Color c) {
    const Hooks& h = TheHooks();
    if (h.setColor) h.setColor(graphic, c);
}

}  // namespace engine
