#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collider;
}  // namespace engine

namespace game {

class Eatable;
class PlayerBall;
class PlayerEffects;

// A player ball's eating queue: enemies are eaten one at a time in the order they arrived.
// Update advances the meal in progress or starts the next one; a trigger entry, a nearby
// detector or a magnet flight queues an enemy. Once the level is won or lost it stops eating.
class PlayerEating : public engine::Behaviour {
public:
    // Metres per second an enemy is pulled at; never below 6 where it is used.
    float pullSpeed = 6.0f;
    // Scale units per second an enemy shrinks at; never below 3 where it is used.
    float shrinkSpeed = 3.0f;
    // Seconds between an enemy becoming the current meal and its first eating step.
    float eatStartDelay = 0.0f;

    // Raised once per finished meal, before the session counts it.
    engine::Event<> OnEnemyEaten;

    // Adds an enemy to the end of the queue. A null, destroyed or consumed enemy, the current
    // meal and an enemy already queued are ignored.
    void RecoveryQueue(Eatable* enemy);
    // Takes the first valid queued enemy as the current meal, after dropping invalid entries.
    void StartNextTarget();
    // Ends the current meal as eaten: counts it, plays the meal's feedback and tells the
    // listeners and the session.
    void FinishCurrentTarget();
    // Ends the eating state of the face and the animator; the queue is left as it is.
    void StopEating();

    // True for an empty or destroyed reference and for an enemy already consumed.
    static bool InvalidTarget(const engine::Ref<Eatable>& enemy);

    bool IsEating() const { return isEating_; }
    // Meals finished by this ball.
    int EatenCount() const { return eatenCount_; }
    void SetEatenCount(int count) { eatenCount_ = count; }
    // The queue, first to be eaten first.
    const std::vector<engine::Ref<Eatable>>& targets() const { return targets_; }
    // The meal in progress, or null.
    Eatable* currentTarget() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<PlayerEating>& t);

private:
    engine::Ref<PlayerEffects> effects_;
    engine::Ref<PlayerBall> playerBall_;
    std::vector<engine::Ref<Eatable>> targets_;
    engine::Ref<Eatable> currentTarget_;
    bool isEating_ = false;
    // Scaled game time before which no eating step runs and no meal starts.
    float readyAt_ = 0.0f;
    int eatenCount_ = 0;
};

}  // namespace game
