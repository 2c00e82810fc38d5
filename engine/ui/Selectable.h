#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

template <class T>
class TypeBuilder;

// The tints a selectable puts on its target graphic by state.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

// A control the pointer can use. It tints its target graphic for normal, pressed and
// disabled, each frame in LateUpdate. Interactable needs its own flag and every canvas group
// above to allow it.
class Selectable : public Behaviour, public IPointerDownHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    void SetInteractable(bool value) { interactable = value; }
    // Its own flag and the canvas groups above.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    // Enabled selectables on active objects.
    static const std::vector<Selectable*>& allSelectables();

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Reflect(TypeBuilder<Selectable>& type);

private:
    // Whether the canvas groups above allow interaction, as of the stamps beside it.
    bool GroupsAllow() const;

    bool pressed_ = false;
    mutable bool groupsAllow_ = true;
    mutable std::uint64_t groupStamp_ = ~std::uint64_t{0};
    mutable std::uint64_t hierarchyStamp_ = ~std::uint64_t{0};
};

}  // namespace engine
