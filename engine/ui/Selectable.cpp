/*
 * Keeps a control's pressed state and tints its target graphic to match. Pointer events only set
 * the flag; LateUpdate turns it and the interactable state into a colour each frame. Enabled
 * controls register in one shared list and leave it when disabled.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {

std::vector<Selectable*>& List() {
    static std::vector<Selectable*> list;
    return list;
}

Color Scaled(Color c, float m) {
    // Only the upper end is clamped, alpha included: 0.78 * 1.5 = 1.17 becomes 1.
    return {std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f),
            std::min(c.a * m, 1.0f)};
}

}  // namespace

bool Selectable::GroupsAllow() const {
    // The walk up through every ancestor's components runs only after a group or the
    // hierarchy changed, not every frame.
    const std::uint64_t groups = CanvasGroup::changeStamp();
    const std::uint64_t hierarchy = Transform::hierarchyStamp();
    // The stamps start at all ones, so the first call does the walk.
    if (groups != groupStamp_ || hierarchy != hierarchyStamp_) {
        groupsAllow_ = CanvasGroup::EffectOn(gameObject()).interactable;
        groupStamp_ = groups;
        hierarchyStamp_ = hierarchy;
    }
    return groupsAllow_;
}

bool Selectable::IsInteractable() const {
    return interactable && GroupsAllow();
}

const std::vector<Selectable*>& Selectable::allSelectables() {
    return List();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    // A press on a control that is not interactable is not remembered, even if it becomes
    // interactable while held.
    pressed_ = IsInteractable();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnEnable() {
    List().push_back(this);
    // Tints at once instead of waiting for the next LateUpdate.
    LateUpdate();
}

void Selectable::OnDisable() {
    pressed_ = false;
    auto& list = List();
    // The list holds raw pointers, so this one must leave it before the object goes away.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (Graphic* g = targetGraphic.get()) g->SetTint(Color::White());
}

void Selectable::LateUpdate() {
    Graphic* g = targetGraphic.get();
    if (g == nullptr) return;
    Color c = colors.normalColor;
    // Disabled outranks pressed.
    if (!IsInteractable()) {
        c = colors.disabledColor;
    } else if (pressed_) {
        c = colors.pressedColor;
    }
    g->SetTint(Scaled(c, colors.colorMultiplier));
}

void Selectable::Reflect(TypeBuilder<Selectable>& type) {
    type.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors);
}

}  // namespace engine
