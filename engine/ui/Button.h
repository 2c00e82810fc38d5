#pragma once

#include "engine/ui/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

template <class T>
class TypeBuilder;

// A selectable that raises onClick when clicked while active and interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    PersistentEvent onClick;

    void OnPointerClick(const PointerEventData& eventData) override;

    static void Reflect(TypeBuilder<Button>& type);
};

}  // namespace engine
