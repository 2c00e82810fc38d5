#include "game/presentation/PlayerEffects.h"

namespace game {

void PlayerEffects::PlayEatEffect() {}

}  // namespace game
