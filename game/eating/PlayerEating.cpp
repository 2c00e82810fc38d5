/*
 * Runs a ball's meals from a first-come queue. RecoveryQueue adds enemies, and Update either takes
 * one eating step on the current meal or, with none in progress, lets StartNextTarget pick the
 * next. When a step consumes the enemy, FinishCurrentTarget counts it and reports it to the
 * listeners and the session. readyAt_ paces all this, holding back both the first step of a meal
 * and the start of the next one.
 */
#include "game/eating/PlayerEating.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerBall.h"
#include "game/presentation/BallAnimatorController.h"
#include "game/presentation/ExpressionController.h"
#include "game/presentation/PlayerEffects.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

// Floors for the level data's speeds, so that a zero or negative value cannot stall a meal and
// block the queue.
constexpr float kMinPullSpeed = 6.0f;
constexpr float kMinShrinkSpeed = 3.0f;
// The least pause between two meals, and the least time an eat face lasts.
constexpr float kMinMealGap = 0.05f;
constexpr float kMinEatFace = 0.05f;

}  // namespace

void PlayerEating::Awake() {
    playerBall_ = GetComponent<PlayerBall>();
    effects_ = GetComponent<PlayerEffects>();
}

Eatable* PlayerEating::currentTarget() const {
    return currentTarget_.get();
}

bool PlayerEating::InvalidTarget(const engine::Ref<Eatable>& enemy) {
    const Eatable* e = enemy.get();
    return e == nullptr || e->IsConsumed();
}

void PlayerEating::RecoveryQueue(Eatable* enemy) {
    if (enemy == nullptr || enemy->IsConsumed() || currentTarget_.get() == enemy) return;
    // An enemy with several colliders can enter the trigger more than once, and a magnet may
    // deliver one that is already waiting; it must still be eaten once.
    for (const engine::Ref<Eatable>& queued : targets_) {
        if (queued.get() == enemy) return;
    }
    targets_.emplace_back(enemy);
}

void PlayerEating::Update() {
    if (RecoverySession::Failed() || RecoverySession::Complete()) {
        // Clears isEating_, so the face and animator are told once and not on each later frame.
        if (isEating_) StopEating();
        return;
    }
    const float now = engine::Time::time();
    // A meal that another ball has finished is dropped like a destroyed one: only the ball
    // whose step swallowed an enemy counts it.
    if (InvalidTarget(currentTarget_)) currentTarget_.Reset();
    if (Eatable* target = currentTarget_.get()) {
        if (now < readyAt_) return;
        const PlayerBall* ball = playerBall_.get();
        const engine::Transform* mouth = ball != nullptr ? ball->EatPosition() : nullptr;
        // Without a mouth point the enemy is pulled to this object's own position.
        const engine::Transform& eater = mouth != nullptr ? *mouth : transform();
        target->Eat(eater, std::max(pullSpeed, kMinPullSpeed),
                    std::max(shrinkSpeed, kMinShrinkSpeed));
        if (target->IsConsumed()) FinishCurrentTarget();
        // The next meal waits for a later Update, even when this step finished the current one.
        return;
    }
    // Still set here only when the meal vanished before this ball finished it; the eating state
    // ends, but nothing is counted.
    if (isEating_) StopEating();
    if (now >= readyAt_) StartNextTarget();
}

void PlayerEating::StartNextTarget() {
    // Queued enemies may have been destroyed or eaten by another ball while waiting. The order of
    // the rest is kept.
    std::erase_if(targets_, [](const engine::Ref<Eatable>& e) { return InvalidTarget(e); });
    if (targets_.empty()) return;
    currentTarget_ = targets_.front();
    targets_.erase(targets_.begin());
    isEating_ = true;
    // A negative delay counts as zero; the first eating step then comes with the next Update.
    readyAt_ = engine::Time::time() + std::max(eatStartDelay, 0.0f);
    const PlayerBall* ball = playerBall_.get();
    if (ball == nullptr) return;
    if (ExpressionController* face = ball->expressionController()) {
        face->eating = true;
        face->eatHeld = true;
        face->eatTimer = std::max(face->eatDuration, kMinEatFace);
        face->Refresh();
    }
    if (BallAnimatorController* animator = ball->Animator()) animator->EatenStartAnimation();
}

void PlayerEating::FinishCurrentTarget() {
    // Cleared before the effects and listeners run, so they see no meal in progress, and the count
    // is already raised when OnEnemyEaten fires.
    currentTarget_.Reset();
    StopEating();
    ++eatenCount_;
    if (PlayerEffects* effects = effects_.get()) effects->PlayEatEffect();
    OnEnemyEaten.Invoke();
    RecoverySession::EnemyEaten();
    // Asked after the session has counted this enemy, since it may have been the last one. The
    // lock follows StopEating, which has already refreshed the face.
    if (RecoverySession::Complete()) {
        const PlayerBall* ball = playerBall_.get();
        if (ExpressionController* face = ball != nullptr ? ball->expressionController() : nullptr) {
            face->finalLocked = true;
            face->Refresh();
        }
    }
    // StartNextTarget adds its own delay on top: with eatStartDelay 0.2 the next first step comes
    // at least 0.4 s from now, with 0 at least 0.05 s.
    readyAt_ = engine::Time::time() + std::max(eatStartDelay, kMinMealGap);
}

void PlayerEating::StopEating() {
    isEating_ = false;
    const PlayerBall* ball = playerBall_.get();
    if (ball == nullptr) return;
    if (BallAnimatorController* animator = ball->Animator()) animator->EatenCompleteAnim(true);
    if (ExpressionController* face = ball->expressionController()) {
        face->eatHeld = false;
        // Can lengthen the time left but not cut it: with an eatDuration of 0.5, a timer at 0.3
        // rises to 0.5 and one at 0.8 stays.
        face->eatTimer = std::max(face->eatTimer, std::max(face->eatDuration, kMinEatFace));
        face->Refresh();
    }
}

void PlayerEating::OnDisable() {
    // Update no longer runs on a disabled ball, so the eating face and animation are ended here.
    // The current meal is kept and goes on if the ball is enabled again.
    if (isEating_) StopEating();
}

void PlayerEating::OnTriggerEnter(engine::Collider& other) {
    // The collider may be any part of the enemy: its edible part is the nearest one above it.
    if (Eatable* enemy = other.gameObject().GetComponentInParent<Eatable>()) RecoveryQueue(enemy);
}

void PlayerEating::Reflect(engine::TypeBuilder<PlayerEating>& t) {
    t.Field("pullSpeed", &PlayerEating::pullSpeed)
        .Field("shrinkSpeed", &PlayerEating::shrinkSpeed)
        .Field("eatStartDelay", &PlayerEating::eatStartDelay);
}

}  // namespace game
