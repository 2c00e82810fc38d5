#include "game/sand/Level.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void Level::Reflect(engine::TypeBuilder<Level>& t) {
    t.Field("totalEnemieToEat", &Level::totalEnemieToEat);
}

}  // namespace game
