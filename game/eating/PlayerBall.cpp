/*
 * Looks up the components a ball works with and switches its body between kinematic and dynamic.
 */
#include "game/eating/PlayerBall.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void PlayerBall::Awake() {
    // Searched for on each Awake, replacing a body set earlier, whereas the animator and the face
    // keep a reference they already have. The mouth point is not searched for, so callers must
    // handle null.
    body_ = GetComponentInParent<engine::Rigidbody>(true);
    if (!animator_) animator_ = GetComponent<BallAnimatorController>();
    if (!expressionController_)
        expressionController_ = GetComponentInChildren<ExpressionController>(true);
}

void PlayerBall::FreezeBall() {
    if (engine::Rigidbody* body = body_.get()) body->isKinematic = true;
}

void PlayerBall::UnFreezeBall() {
    if (engine::Rigidbody* body = body_.get()) body->isKinematic = false;
}

void PlayerBall::Reflect(engine::TypeBuilder<PlayerBall>& t) {
    t.Field("Animator", &PlayerBall::animator_)
        .Field("EatPosition", &PlayerBall::eatPosition_)
        .Field("expressionController", &PlayerBall::expressionController_);
}

}  // namespace game
