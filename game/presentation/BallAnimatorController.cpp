/*
 * Turns ball events such as eating and death into animator parameter changes. The event methods go
 * through Set, which requires a usable animator, looks the name up in a cached parameter list and
 * writes it according to its type there. Resolve fills that list in Awake, or from a later Set if
 * there was no controller yet. Once read, the list is not refreshed by Set.
 */
#include "game/presentation/BallAnimatorController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

namespace game {

void BallAnimatorController::Awake() {
    Resolve();
}

void BallAnimatorController::Resolve() {
    if (!ballAnim) ballAnim = GetComponent<engine::Animator>();
    engine::Animator* anim = ballAnim.get();
    if (anim == nullptr || !anim->hasController()) return;
    parameters_ = anim->parameters();
    // Stays false while there is no controller, which makes Set try Resolve again later.
    parametersRead_ = true;
}

bool BallAnimatorController::Usable() const {
    const engine::Animator* anim = ballAnim.get();
    return anim != nullptr && anim->hasController() && anim->isActiveAndEnabled();
}

void BallAnimatorController::Set(const std::string& name, bool value, bool trigger) {
    if (!Usable()) return;
    if (!parametersRead_) Resolve();
    engine::Animator& anim = *ballAnim;
    const int hash = engine::Animator::StringToHash(name);
    for (const engine::Animator::Parameter& p : parameters_) {
        if (p.nameHash != hash) continue;
        // A trigger request for a Bool parameter falls to the next branch and sets the bool, so
        // "Dead" works as either type. A plain request never fires a trigger.
        if (trigger && p.type == engine::AnimatorParameterType::Trigger) {
            anim.SetTrigger(hash);
        } else if (p.type == engine::AnimatorParameterType::Bool) {
            anim.SetBool(hash, value);
        }
        return;
    }
}

void BallAnimatorController::EatenStartAnimation() {
    Set("IsEating", true);
    Set("EatenComplete", false);
    Set("EatenStart", true, true);
    engine::Animator* anim = ballAnim.get();
    if (anim == nullptr || !anim->isActiveAndEnabled()) return;
    const int eaten = engine::Animator::StringToHash("Eaten");
    // Played directly as well, so the state starts even if the controller lacks the parameters.
    // Time 0 restarts it when a new meal begins during the animation.
    if (anim->HasState(0, eaten)) anim->Play(eaten, 0, 0.0f);
}

void BallAnimatorController::EatenCompleteAnim(bool value) {
    Set("EatenComplete", value);
    Set("IsEating", !value);
}

void BallAnimatorController::HappilyEatenStart() {
    Set("HappilyEaten", true, true);
}

void BallAnimatorController::PlayerDead() {
    Set("Dead", true, true);
}

void BallAnimatorController::Reflect(engine::TypeBuilder<BallAnimatorController>& t) {
    t.Field("ballAnim", &BallAnimatorController::ballAnim)
        .Method("EatenStartAnimation", &BallAnimatorController::EatenStartAnimation)
        .Method("EatenCompleteAnim", &BallAnimatorController::EatenCompleteAnim)
        .Method("HappilyEatenStart", &BallAnimatorController::HappilyEatenStart)
        .Method("PlayerDead", &BallAnimatorController::PlayerDead);
}

}  // namespace game
