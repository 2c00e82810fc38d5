#include "game/Game.h"

namespace game {

void RegisterGame() {
    static bool registered = false;
    if (registered) return;
    registered = true;
}

}  // namespace game
