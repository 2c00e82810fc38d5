#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Rigidbody;
}  // namespace engine

namespace game {

// Extra weight for a player ball: FixedUpdate adds a downward acceleration to its body.
class PlayerMovement : public engine::Behaviour {
public:
    // Extra downward acceleration, m/s^2, independent of the mass.
    float downValue = 0.0f;

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<PlayerMovement>& t);

private:
    engine::Ref<engine::Rigidbody> rb_;
};

}  // namespace game
