#pragma once

#include "engine/core/Component.h"
#include "game/hazards/IDeathReceiver.h"
#include "game/hazards/PlayerDeath.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// A stinging creature's death receiver: dying removes the creature from play.
class BeeDeath : public engine::Behaviour, public IDeathReceiver {
public:
    DeathEffectType deathType = DeathEffectType::Bee;

    DeathEffectType typeOfDeath() const override { return deathType; }
    void SetTypeOfDeath(DeathEffectType type) override { deathType = type; }
    // Deactivates the creature's object; it has no dead state and does not fail the level.
    void Die(PlayerDeath::DeathType type) override;

    static void Reflect(engine::TypeBuilder<BeeDeath>& t);
};

}  // namespace game
