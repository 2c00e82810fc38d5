#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class PlayerEating;
class SoftbodyIncrease;

// Grows a player ball after every so many meals: listens to its eating queue's meal event,
// raises the soft body's target scale by one step and digs a hole around the ball.
class PlayerGrowth : public engine::Behaviour {
public:
    // The ball's soft-body scaler; may be empty (the ball keeps its size, holes are still dug).
    engine::Ref<SoftbodyIncrease> softbodyIncrease;
    // Meals per growth step; never below 1 where it is used.
    int eatCountForGrowth = 1;
    // Metres; radius of the hole dug after a growth step, never below 1.5 where it is used.
    float holeRadius = 1.5f;

    // The meal handler: one growth step once enough meals have been counted since the last.
    void OnEnemyEaten();
    // One growth step: a larger target scale and, when the scale really changes (or there is
    // no scaler), a hole at the ball in the current level's sand.
    void IncreaseSize();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<PlayerGrowth>& t);

private:
    engine::Ref<PlayerEating> playerEating_;
    // The ball's meal count at its last growth step.
    int lastProcessedCount_ = 0;
};

}  // namespace game
