#pragma once

#include <cstdint>

namespace game {

// The kind of a death receiver; killing hurdles choose their victims by it.
enum class DeathEffectType : std::int32_t {
    Player = 0,
    Enemy = 1,
    Bee = 2,
};

// The manner of a death that a hurdle passes on; no receiver acts on it. Known to the game as
// PlayerDeath::DeathType.
enum class PlayerDeathType : std::int32_t {
    NormalDead = 0,
    DeadWithParticle = 1,
};

}  // namespace game
