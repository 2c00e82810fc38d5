#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/hazards/IBombBlast.h"
#include "game/hazards/IDeathReceiver.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// A player ball's death receiver: unless the shield holds, dying shows the dead face, stops
// the ball and fails the level.
class PlayerDeath : public engine::Behaviour, public IDeathReceiver, public IBombBlast {
public:
    using DeathType = PlayerDeathType;

    // The living and the dead face; either may be empty.
    engine::Ref<engine::GameObject> simpleFace;
    engine::Ref<engine::GameObject> deadFace;

    bool IsDead() const { return isDead_; }

    // Always Player.
    DeathEffectType typeOfDeath() const override { return DeathEffectType::Player; }
    void SetTypeOfDeath(DeathEffectType type) override { (void)type; }
    // Nothing while the level's shield is active (the ball can still die later) or once dead;
    // otherwise swaps the faces, makes the bodies of the ball and its ancestors kinematic and
    // fails the level (which a complete level ignores).
    void Die(DeathType deathType) override;

    // A blast kills as any death does.
    void OnBombBlast(engine::Vector3 explosionPoint) override {
        (void)explosionPoint;
        Die(DeathType::NormalDead);
    }

    static void Reflect(engine::TypeBuilder<PlayerDeath>& t);

private:
    bool isDead_ = false;
};

}  // namespace game
