#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/hazards/IBombBlast.h"
#include "game/hazards/IDeathReceiver.h"
#include "game/hazards/PlayerDeath.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// An enemy's death receiver: dying shows the dead face, stops the enemy and fails the level.
class EnemyDeath : public engine::Behaviour, public IDeathReceiver, public IBombBlast {
public:
    // The living and the dead face; either may be empty.
    engine::Ref<engine::GameObject> simpleFace;
    engine::Ref<engine::GameObject> deadFace;
    // The kind hurdles see; Player when the level data leaves it unset.
    DeathEffectType deathType = DeathEffectType::Player;

    bool IsDead() const { return isDead_; }

    DeathEffectType typeOfDeath() const override { return deathType; }
    // The kind is level data; this has no effect.
    void SetTypeOfDeath(DeathEffectType type) override { (void)type; }
    // Once only: swaps the faces, makes the bodies of the enemy and its ancestors kinematic
    // and fails the level (which a complete level ignores).
    void Die(PlayerDeath::DeathType deathType) override;

    // A blast kills as any death does.
    void OnBombBlast(engine::Vector3 explosionPoint) override {
        (void)explosionPoint;
        Die(PlayerDeath::DeathType::NormalDead);
    }

    static void Reflect(engine::TypeBuilder<EnemyDeath>& t);

private:
    bool isDead_ = false;
};

}  // namespace game
