#pragma once

#include "game/hazards/DeathEffectType.h"

namespace game {

// Anything in a level that can be killed: its kind, for the hurdles' choice, and its death.
class IDeathReceiver {
public:
    virtual ~IDeathReceiver() = default;

    virtual DeathEffectType typeOfDeath() const = 0;
    // Receivers with a fixed kind ignore this.
    virtual void SetTypeOfDeath(DeathEffectType type) = 0;
    // Kills the receiver; a dead one ignores further calls.
    virtual void Die(PlayerDeathType deathType) = 0;

protected:
    IDeathReceiver() = default;
    IDeathReceiver(const IDeathReceiver&) = default;
    IDeathReceiver& operator=(const IDeathReceiver&) = default;
};

}  // namespace game
