/*
 * The manner of death is ignored: every death simply deactivates the creature's object.
 */
#include "game/hazards/BeeDeath.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void BeeDeath::Die(PlayerDeath::DeathType type) {
    (void)type;
    gameObject().SetActive(false);
}

void BeeDeath::Reflect(engine::TypeBuilder<BeeDeath>& t) {
    t.Field("deathType", &BeeDeath::deathType);
}

}  // namespace game
