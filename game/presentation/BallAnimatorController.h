#pragma once

#include "engine/core/Component.h"

namespace game {

// Drives a player ball's animation parameters. So far a shell: the eating queue announces the
// start and the end of every meal; the parameters are set once the animation controller exists.
class BallAnimatorController : public engine::Behaviour {
public:
    // A meal has started.
    void EatenStartAnimation();
    // A meal has stopped: "EatenComplete" takes value and "IsEating" its opposite.
    void EatenCompleteAnim(bool value);
};

}  // namespace game
