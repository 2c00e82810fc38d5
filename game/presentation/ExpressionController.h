#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Chooses a player ball's facial expression from a few flags. So far a shell: the eating queue
// sets the eating and level-won flags; choosing and showing the face comes with the faces.
class ExpressionController : public engine::Behaviour {
public:
    // Seconds the eat face lasts; never below 0.05 where it is used.
    float eatDuration = 0.8f;

    // The eat face is wanted.
    bool eating = false;
    // The eat timer is frozen while a meal is in progress.
    bool eatHeld = false;
    // Seconds of eat face remaining.
    float eatTimer = 0.0f;
    // The level-won face is locked in.
    bool finalLocked = false;

    // Applies the face that the flags call for.
    void Refresh();

    static void Reflect(engine::TypeBuilder<ExpressionController>& t);
};

}  // namespace game
