/*
 * Picks one expression from eating, completion and proximity state and shows the face objects that
 * belong to it. The event methods and Update change flags and timers and then call Refresh, where
 * Evaluate ranks the conditions and Apply switches objects if the result is new. Update also runs
 * the timers down and, at intervals, lets Scan query physics for the two detection rules. Awake
 * has to come before the first scan, because it sizes the hit buffers.
 */
#include "game/presentation/ExpressionController.h"

#include <algorithm>
#include <unordered_set>

#include "engine/anim/Tween.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/presentation/FaceTweenPlayback.h"

namespace game {

namespace {

// Seconds an eating face lasts at least, so an eatDuration of zero still shows it briefly.
constexpr float kMinEatFace = 0.05f;
constexpr float kMinScanInterval = 0.02f;

}  // namespace

void ExpressionController::Awake() {
    // At least one slot, even for a maxResults of zero or less. The queries report no more hits
    // than fit, and the object's own colliders may take up slots before Matches rejects them.
    const std::size_t capacity = static_cast<std::size_t>(std::max(maxResults, 1));
    buffer3D_.assign(capacity, nullptr);
    buffer2D_.assign(capacity, nullptr);
    // Every tween under the faces gets its player once, even when two entries share a face.
    std::unordered_set<const engine::Tween*> seen;
    for (const ExpressionEntry& entry : expressions) {
        engine::GameObject* face = entry.expressionObject.get();
        if (face == nullptr) continue;
        for (engine::Tween* record : face->GetComponentsInChildren<engine::Tween>(true)) {
            if (!seen.insert(record).second) continue;
            auto* playback = record->gameObject().AddComponent<FaceTweenPlayback>();
            playback->Initialize(record);
        }
    }
}

void ExpressionController::OnEnable() {
    // Makes the next Apply switch the faces and raise OnStateChanged even if the state is the same
    // as before.
    applied_ = false;
    Refresh();
}

void ExpressionController::BeginEating() {
    eating = true;
    // While this is set Update leaves eatTimer alone, so the face lasts as long as the meal does.
    eatHeld = true;
    eatTimer = std::max(eatDuration, kMinEatFace);
    Refresh();
}

void ExpressionController::EndEating() {
    eatHeld = false;
    // The countdown starts only now, so the face lingers for at least eatDuration after the meal.
    // Without a running meal this shows nothing, because eating is not set here.
    eatTimer = std::max({eatTimer, eatDuration, kMinEatFace});
    Refresh();
}

void ExpressionController::PlayEat() {
    // Leaves eatHeld as it is: during a held meal the face still waits for EndEating.
    eating = true;
    eatTimer = std::max(eatDuration, kMinEatFace);
    Refresh();
}

void ExpressionController::PlayMiniEaten() {
    semiEatTimer_ = std::max(eatDuration, kMinEatFace);
    Refresh();
}

void ExpressionController::ResetMiniEat() {
    semiEatTimer_ = 0.0f;
    Refresh();
}

void ExpressionController::PlayFinalAllDone() {
    finalLocked = true;
    Refresh();
}

void ExpressionController::ClearFinalAllDone() {
    finalLocked = false;
    Refresh();
}

void ExpressionController::SetEnemyNear(bool value) {
    // While autoDetect is on and the final face is not locked, the next scan overwrites this
    // value; the same holds for SetBiggerNear.
    enemyNear_ = value;
    Refresh();
}

void ExpressionController::SetBiggerNear(bool value) {
    biggerNear_ = value;
    Refresh();
}

void ExpressionController::Refresh() {
    Apply(Evaluate());
}

ExpressionState ExpressionController::Evaluate() const {
    // The order of these tests is the priority. A ball that eats beside a bigger enemy shows Eat,
    // and turns to Scare once the eating has run out. Even the final face waits for a meal to end.
    if (eating) return ExpressionState::Eat;
    if (finalLocked) return ExpressionState::FinalAllDone;
    if (semiEatTimer_ > 0.0f) return ExpressionState::SemiEat;
    if (biggerNear_) return ExpressionState::Scare;
    if (enemyNear_) return ExpressionState::Happy;
    return ExpressionState::Idle;
}

bool ExpressionController::HasFace(ExpressionState state) const {
    for (const ExpressionEntry& e : expressions) {
        if (e.state == state && e.expressionObject) return true;
    }
    return false;
}

void ExpressionController::Apply(ExpressionState state) {
    if (expressions.empty()) return;
    // Replaced before the comparison, so a state without a face counts as Idle and raises no event
    // when Idle is already shown. If Idle has no face either, the listed faces are all switched
    // off.
    if (!HasFace(state)) state = ExpressionState::Idle;
    if (applied_ && state == currentState_) return;
    // Hiding comes first in a pass of its own: a face shared by two entries is switched off here
    // and on again below. In a single pass, the order of the entries could leave it hidden.
    for (const ExpressionEntry& e : expressions) {
        engine::GameObject* face = e.expressionObject.get();
        if (face != nullptr && e.state != state) face->SetActive(false);
    }
    for (const ExpressionEntry& e : expressions) {
        engine::GameObject* face = e.expressionObject.get();
        if (face != nullptr && e.state == state) face->SetActive(true);
    }
    // Stored before the event, so a listener that causes another Refresh finds the state applied
    // and does not raise the same event again.
    currentState_ = state;
    applied_ = true;
    OnStateChanged.Invoke(state);
}

void ExpressionController::Update() {
    const float dt = engine::Time::deltaTime();
    if (eating && !eatHeld) {
        eatTimer -= dt;
        if (eatTimer <= 0.0f) eating = false;
    }
    if (semiEatTimer_ > 0.0f) semiEatTimer_ -= dt;
    // During the final lock the near flags keep their last values, which count again after
    // ClearFinalAllDone until the next scan.
    if (autoDetect && !finalLocked) {
        scanTimer_ -= dt;
        if (scanTimer_ <= 0.0f) {
            scanTimer_ = std::max(scanInterval, kMinScanInterval);
            Scan();
        }
    }
    Refresh();
}

void ExpressionController::Scan() {
    enemyNear_ = IsNear(enemy, enemyNear_);
    biggerNear_ = IsNear(biggerEnemy, biggerNear_);
}

bool ExpressionController::IsNear(const DetectionRule& rule, bool wasNear) {
    // A rule without radius or layers is off and reports false, which also clears an earlier near
    // flag.
    if (rule.radius <= 0.0f || rule.layerMask.value == 0) return false;
    // Leaving takes a larger distance than entering, so the face does not flicker at the edge:
    // with radius 3 and exitPadding 0.5, a collider is noticed within 3 and lost only beyond 3.5.
    const float r = rule.radius + (wasNear ? std::max(exitPadding, 0.0f) : 0.0f);
    const auto triggers = includeTriggers ? engine::QueryTriggerInteraction::Collide
                                          : engine::QueryTriggerInteraction::Ignore;
    const engine::Vector3 at = transform().position();
    int count = 0;
    engine::Collider** hits = nullptr;
    if (use3D) {
        hits = buffer3D_.data();
        count = engine::Physics::OverlapSphereNonAlloc(
            at, r, hits, static_cast<int>(buffer3D_.size()), rule.layerMask.value, triggers);
    } else {
        hits = buffer2D_.data();
        // The flat query uses x and y only, so a difference in depth does not count.
        count = engine::Physics::OverlapCircle2DNonAlloc(engine::Vector2(at.x, at.y), r, hits,
                                                         static_cast<int>(buffer2D_.size()),
                                                         rule.layerMask.value, triggers);
    }
    for (int i = 0; i < count; ++i) {
        if (hits[i] != nullptr && Matches(hits[i]->transform(), rule.tag)) return true;
    }
    return false;
}

bool ExpressionController::Matches(const engine::Transform& candidate,
                                   const std::string& tag) const {
    // The object's own colliders lie inside the radius and would otherwise count as something
    // near.
    if (&candidate == &transform() || candidate.IsChildOf(transform())) return false;
    if (tag.empty()) return true;
    // The tag may sit on a parent, so a collider on an untagged child of a tagged enemy still
    // matches.
    for (const engine::Transform* t = &candidate; t != nullptr; t = t->parent()) {
        if (t->gameObject().CompareTag(tag)) return true;
    }
    return false;
}

void ExpressionController::Reflect(engine::TypeBuilder<ExpressionController>& t) {
    t.Field("autoDetect", &ExpressionController::autoDetect)
        .Field("enemy", &ExpressionController::enemy)
        .Field("biggerEnemy", &ExpressionController::biggerEnemy)
        .Field("use3D", &ExpressionController::use3D)
        .Field("includeTriggers", &ExpressionController::includeTriggers)
        .Field("exitPadding", &ExpressionController::exitPadding)
        .Field("scanInterval", &ExpressionController::scanInterval)
        .Field("maxResults", &ExpressionController::maxResults)
        .Field("expressions", &ExpressionController::expressions)
        .Field("eatDuration", &ExpressionController::eatDuration)
        .Method("BeginEating", &ExpressionController::BeginEating)
        .Method("EndEating", &ExpressionController::EndEating)
        .Method("PlayEat", &ExpressionController::PlayEat)
        .Method("PlayMiniEaten", &ExpressionController::PlayMiniEaten)
        .Method("ResetMiniEat", &ExpressionController::ResetMiniEat)
        .Method("PlayFinalAllDone", &ExpressionController::PlayFinalAllDone)
        .Method("ClearFinalAllDone", &ExpressionController::ClearFinalAllDone)
        .Method("SetEnemyNear", &ExpressionController::SetEnemyNear)
        .Method("SetBiggerNear", &ExpressionController::SetBiggerNear);
}

}  // namespace game
