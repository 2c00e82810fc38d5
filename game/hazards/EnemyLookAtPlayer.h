#pragma once

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Rigidbody;
}  // namespace engine

namespace game {

class PlayerEating;

// An enemy that creeps towards the nearest player ball it can see: Update picks the ball ten
// times a second and casts a ray against the sand; FixedUpdate pushes the body in the x-y plane
// while nothing blocks the view. Stops once the level is won or lost.
class EnemyLookAtPlayer : public engine::Behaviour {
public:
    // The body pushed; the one on this object when left empty.
    engine::Ref<engine::Rigidbody> rb;
    // Metres: a ball farther than this (or exactly this far) is not noticed.
    float detectionDistance = 5.0f;
    // Layers that block sight.
    engine::LayerMask sandLayer;
    // Acceleration towards the ball, m/s^2, independent of the mass.
    float moveSpeed = 2.0f;

    // The ball chosen by the last scan, or null.
    PlayerEating* player() const { return player_.get(); }
    // Whether sand stood between the enemy and the ball at the last scan.
    bool blocked() const { return blocked_; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<EnemyLookAtPlayer>& t);

private:
    engine::Ref<PlayerEating> player_;
    float nextScan_ = 0.0f;
    bool blocked_ = false;
};

}  // namespace game
