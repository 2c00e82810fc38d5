#include "game/presentation/BallAnimatorController.h"

namespace game {

void BallAnimatorController::EatenStartAnimation() {}

void BallAnimatorController::EatenCompleteAnim(bool value) {
    (void)value;
}

}  // namespace game
