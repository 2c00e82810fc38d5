#pragma once

#include "engine/core/Component.h"

namespace game {

// A player ball's eating queue. So far only its presence counts: the session collects the
// active ones of each level; the queue itself comes with eating and growth.
class PlayerEating : public engine::Behaviour {};

}  // namespace game
