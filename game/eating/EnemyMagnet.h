#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class Eatable;
class PlayerEating;

// Flies one enemy to a player ball and hands it to the ball's eating queue. On the enemy's
// moving root; Collect freezes its physics and starts a routine that moves the root along an
// arc to the ball's mouth point, resumed once per frame.
class EnemyMagnet : public engine::Behaviour {
public:
    // Metres: the peak of the arc above the straight path; 0 or less means 1.25, above 3 is 3.
    float arcHeight = 0.0f;

    // Starts a flight to player lasting duration seconds (clamped to 0.2 .. 2). Nothing while
    // in flight, after a delivery, for a null or destroyed player, or when the enemy has no
    // edible part left uneaten.
    void Collect(PlayerEating* player, float duration);
    // Collect towards the eating queue on ball or its nearest ancestor that has one; nothing
    // for a null ball or one without a queue.
    void MagnetEffect(engine::GameObject* ball, float moveDuration);
    // Stops a flight and puts the enemy's physics back as it was.
    void Cancel();
    // Puts back each body's kinematic flag and each collider's enabled state as they were when
    // the flight began.
    void RestorePhysics();

    bool IsFlying() const { return inFlight_; }

    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<EnemyMagnet>& t);

private:
    engine::Routine Flight(engine::Ref<PlayerEating> player, float duration);
    // Takes the enemy back to the depth it flies from, where a stopped flight leaves it.
    void BackToDepth();

    // The enemy's bodies and colliders (own and active descendants'), gathered once.
    std::vector<engine::Ref<engine::Rigidbody>> allRB_;
    std::vector<engine::Ref<engine::Collider>> allCollisions_;
    // Their kinematic and enabled flags when the flight began, one per entry.
    std::vector<bool> kinematic_;
    std::vector<bool> collisions_;
    engine::RoutineHandle flight_;
    bool inFlight_ = false;
    // How far the flight has brought the enemy towards the camera, world metres.
    engine::Vector3 nearer_;
    // Delivered to a ball: never flies again.
    bool collected_ = false;
    engine::Ref<Eatable> food_;
};

}  // namespace game
