#pragma once

#include "engine/core/Component.h"

namespace game {

// A player ball's own feedback. So far a shell: the eating queue tells it about every finished
// meal; the crumbs, sounds and the shield bubble come with the effects.
class PlayerEffects : public engine::Behaviour {
public:
    // A meal has just been finished by this ball.
    void PlayEatEffect();
};

}  // namespace game
