/*
 * Deaths from hurdles and blasts meet in Die, which lets the first one through to the shared death
 * steps.
 */
#include "game/hazards/EnemyDeath.h"

#include "engine/content/TypeRegistry.h"
#include "game/hazards/CharacterDeath.h"

namespace game {

void EnemyDeath::Die(PlayerDeath::DeathType mannerOfDeath) {
    (void)mannerOfDeath;
    if (isDead_) return;
    // Set before Kill, so a repeated call cannot run those steps again.
    isDead_ = true;
    CharacterDeath::Kill(gameObject(), simpleFace, deadFace);
}

void EnemyDeath::Reflect(engine::TypeBuilder<EnemyDeath>& t) {
    t.Field("simpleFace", &EnemyDeath::simpleFace)
        .Field("deadFace", &EnemyDeath::deadFace)
        .Field("deathType", &EnemyDeath::deathType);
}

}  // namespace game
