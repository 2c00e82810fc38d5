#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
template <class T>
class TypeBuilder;
class Rigidbody;
}  // namespace engine

namespace game {

// A stinging creature that flies after the nearest player ball whatever lies between, on a
// heading wandering with noise, and turns to face where it goes. FixedUpdate sets its body's
// velocity in the x-y plane; once the level is won or lost it holds the body still.
class BeeController3D : public engine::Behaviour {
public:
    // The chased object; when empty or destroyed the nearest player ball is chosen and kept.
    engine::Ref<engine::GameObject> target;
    // Metres per second; negative counts as 0.
    float speed = 2.0f;
    // Weight of the wander noise against the straight heading.
    float randomness = 0.5f;
    // How fast the wander noise changes, per second.
    float wanderSpeed = 1.0f;
    // Fraction of the remaining turn made per second.
    float turnSpeed = 5.0f;
    // A flat sprite turned about the depth axis, rather than a model that looks along its way.
    bool isSprite = false;
    // Degrees added to a sprite's heading angle.
    float spriteAngleOffset = 0.0f;
    // Euler degrees turning a model after it faces its heading.
    engine::Vector3 modelRotationOffset;

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<BeeController3D>& t);

private:
    engine::Ref<engine::Rigidbody> rb_;
    float seedX_ = 0.0f;
    float seedY_ = 0.0f;
};

}  // namespace game
