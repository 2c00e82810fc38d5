#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/I_CanBlast.h"
#include "game/presentation/BallAnimatorController.h"
#include "game/presentation/ExpressionController.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// A player ball's references: its animator, its mouth point, its face and its rigid body. Awake
// fills in those the level data left empty.
class PlayerBall : public engine::Behaviour, public I_CanBlast {
public:
    BallAnimatorController* Animator() const { return animator_.get(); }
    void SetAnimator(BallAnimatorController* animator) { animator_ = animator; }
    // The mouth point that eaten enemies are pulled to; null when unset or destroyed.
    engine::Transform* EatPosition() const { return eatPosition_.get(); }
    void SetEatPosition(engine::Transform* point) { eatPosition_ = point; }
    ExpressionController* expressionController() const { return expressionController_.get(); }
    void SetExpressionController(ExpressionController* controller) {
        expressionController_ = controller;
    }
    // The ball's rigid body: the one on this object, else the nearest on an ancestor.
    engine::Rigidbody* Body() const { return body_.get(); }
    void SetBody(engine::Rigidbody* body) { body_ = body; }

    // Makes the ball's body kinematic; nothing without a body.
    void FreezeBall();
    // Makes the ball's body dynamic again; nothing without a body.
    void UnFreezeBall();

    void Awake() override;

    static void Reflect(engine::TypeBuilder<PlayerBall>& t);

private:
    engine::Ref<BallAnimatorController> animator_;
    engine::Ref<engine::Transform> eatPosition_;
    engine::Ref<ExpressionController> expressionController_;
    engine::Ref<engine::Rigidbody> body_;
};

}  // namespace game
