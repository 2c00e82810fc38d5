#pragma once

#include "engine/core/Component.h"

namespace game {

// The edible part of an enemy. So far only its presence counts: a level does not take an
// object that carries one for a player eater; eating itself comes with the eating queue.
class Eatable : public engine::Behaviour {};

}  // namespace game
