#pragma once

#include "engine/anim/TweenPlayer.h"

namespace game {

// Plays one tween description under a ball's face: restarts whenever the face is shown, puts
// the part back whenever it is hidden. The expression controller adds one per description.
class FaceTweenPlayback : public engine::TweenPlayer {};

}  // namespace game
