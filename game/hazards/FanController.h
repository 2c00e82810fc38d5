#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

// A fan: every fixed step it blows the free bodies in the box in front of it (along its up
// axis) upwards and rocks them from side to side, unless sand lies between the fan and a body.
class FanController : public engine::Behaviour {
public:
    // Metres: the wind box's length along the fan's up axis.
    float maxDistance = 4.0f;
    // Metres: the box's width along the fan's right axis; never below 0.5 where it is used.
    float fanWidth = 1.5f;
    // Upward acceleration, m/s^2, independent of the mass.
    float upwardForce = 20.0f;
    // m/s: no upward push while a body already rises this fast.
    float maxUpwardSpeed = 4.0f;
    // Amplitude of the sideways acceleration, m/s^2.
    float horizontalForce = 2.0f;
    // Radians per second of the sideways rocking; never below 0.1 where it is used.
    float randomChangeTime = 2.0f;
    // Layers of the bodies the wind moves.
    engine::LayerMask playerLayer;
    // Layers that block the wind.
    engine::LayerMask sandLayer;

    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<FanController>& t);

private:
    // Reused every step: the box's colliders and the bodies already blown this step.
    std::vector<engine::Collider*> found_;
    std::vector<engine::Rigidbody*> blown_;
};

}  // namespace game
