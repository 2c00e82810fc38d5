#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

namespace game {

// Plays the click sound when the button on its object is clicked while interactable. The
// interface wiring adds one to every button of the interface canvas.
class RecoveredButtonAudio : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    void OnPointerClick(const engine::PointerEventData& eventData) override;
};

}  // namespace game
