/*
 * Awake looks up the body on this object or an ancestor, and FixedUpdate accelerates it on each
 * physics step.
 */
#include "game/hazards/PlayerMovement.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void PlayerMovement::Awake() {
    rb_ = GetComponentInParent<engine::Rigidbody>();
}

void PlayerMovement::FixedUpdate() {
    engine::Rigidbody* body = rb_.get();
    // Kinematic is checked every step because death and tunnel travel switch it on while the level
    // runs.
    if (body != nullptr && !body->isKinematic)
        body->AddForce(engine::Vector3::Down() * downValue, engine::ForceMode::Acceleration);
}

void PlayerMovement::Reflect(engine::TypeBuilder<PlayerMovement>& t) {
    t.Field("downValue", &PlayerMovement::downValue);
}

}  // namespace game
