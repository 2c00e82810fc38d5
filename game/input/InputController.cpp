#include "game/input/InputController.h"

namespace game {

void InputController::Initlize() {
    m_CanReadInput = true;
}

}  // namespace game
