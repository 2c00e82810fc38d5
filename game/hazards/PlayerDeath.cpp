/*
 * Guards a ball's death with the dead flag and the shield, then hands the faces to the shared
 * CharacterDeath::Kill.
 */
#include "game/hazards/PlayerDeath.h"

#include "engine/content/TypeRegistry.h"
#include "game/hazards/CharacterDeath.h"
#include "game/powerups/RecoveredPowerUps.h"

namespace game {

void PlayerDeath::Die(DeathType deathType) {
    (void)deathType;
    if (isDead_) return;
    if (const RecoveredPowerUps* powerUps = RecoveredPowerUps::Active();
        powerUps != nullptr && powerUps->ShieldActive()) {
        return;
    }
    // Set before Kill, so a call to Die made while it runs returns at the first check.
    isDead_ = true;
    CharacterDeath::Kill(gameObject(), simpleFace, deadFace);
}

void PlayerDeath::Reflect(engine::TypeBuilder<PlayerDeath>& t) {
    t.Field("simpleFace", &PlayerDeath::simpleFace).Field("deadFace", &PlayerDeath::deadFace);
}

}  // namespace game
