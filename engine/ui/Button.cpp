/*
 * Turns a pointer click into the onClick event, ignoring clicks while the button is inactive,
 * disabled or not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/PersistentEventCodec.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::Reflect(TypeBuilder<Button>& type) {
    type.Base<Selectable>().Field("onClick", &Button::onClick);
}

}  // namespace engine
