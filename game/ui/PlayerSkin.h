#pragma once

#include "engine/core/Component.h"

namespace game {

// Dresses a player ball in the selected skin. So far only its presence counts: it marks the
// player eaters a level falls back to; the dressing comes with the skins shop.
class PlayerSkin : public engine::Behaviour {};

}  // namespace game
