#pragma once

#include "engine/core/Component.h"

namespace game {

// Turns the pointer into dig strokes. So far only its initialisation exists; reading the
// pointer comes with the pointer input.
class InputController : public engine::Behaviour {
public:
    // Starts reading input for the level in play; called when a level has been (re)built.
    void Initlize();
    bool CanReadInput() const { return m_CanReadInput; }

private:
    bool m_CanReadInput = false;
};

}  // namespace game
