#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/hazards/I_CanBlast.h"

namespace engine {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace engine

namespace game {

// An enemy's edible part. While the enemy is a ball's current meal, the ball's eating queue
// calls Eat once per frame: the enemy loses its physics, is pulled into the mouth, shrinks and
// is hidden.
class Eatable : public engine::Behaviour, public I_CanBlast {
public:
    // Kept for the level data; no size rule is applied, any ball eats any enemy.
    float requiredBallSize = 0.0f;
    // The enemy's moving root; may be empty (then this object moves).
    engine::Ref<engine::GameObject> parent;

    float RequiredBallSize() const { return requiredBallSize; }

    // The enemy has been eaten (and hidden).
    bool IsConsumed() const { return isConsumed_; }
    void SetIsConsumed(bool consumed) { isConsumed_ = consumed; }

    // What moves, shrinks and hides: parent while it is alive, else this object.
    engine::GameObject& MotionRoot() const;

    // One frame's eating step towards the eater's world position: pulls by at most pullSpeed
    // (m/s) and shrinks by at most shrinkSpeed (scale units/s) times the frame's scaled delta,
    // and consumes the enemy once it is within 0.15 m or nearly no size. Nothing once consumed.
    void Eat(const engine::Transform& eater, float pullSpeed, float shrinkSpeed);
    // Switches off the active colliders and makes the active bodies kinematic on the motion
    // root and its descendants; only the first call does anything.
    void DisablePhysics();
    // Marks the enemy eaten and deactivates its motion root (hidden, not destroyed).
    void Consume();

    static void Reflect(engine::TypeBuilder<Eatable>& t);

private:
    bool collidersDisabled_ = false;
    bool isConsumed_ = false;
};

}  // namespace game
