/*
 * Flies an enemy along an arc to a ball's mouth and hands it to that ball's eating queue. Collect
 * records the physics flags, freezes the enemy and starts Flight, which sets a new position each
 * frame. A delivered enemy stays frozen for the eating steps, while a flight that is cancelled or
 * loses its purpose goes through BackToDepth and then RestorePhysics. inFlight_ tells the two
 * endings apart: while it is set, the recorded flags still have to be put back.
 */
#include "game/eating/EnemyMagnet.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerBall.h"
#include "game/eating/PlayerEating.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kMinDuration = 0.2f;
constexpr float kMaxDuration = 2.0f;
constexpr float kDefaultArcHeight = 1.25f;
constexpr float kMaxArcHeight = 3.0f;
// Metres towards the camera at mid-flight: an enemy at the play depth flies out over the undug
// sand in front of it, where it shows, and back down into the ball's trench.
constexpr float kTowardsCamera = 3.0f;

// Where a flight ends: the ball's mouth point, else the eater's own object.
engine::Vector3 MouthOf(const PlayerEating& player) {
    const PlayerBall* ball = player.GetComponent<PlayerBall>();
    const engine::Transform* mouth = ball != nullptr ? ball->EatPosition() : nullptr;
    return mouth != nullptr ? mouth->position() : player.transform().position();
}

}  // namespace

// The checks come before anything is changed, so a refused call leaves the physics and the
// recorded flags untouched.
void EnemyMagnet::Collect(PlayerEating* player, float duration) {
    if (inFlight_ || collected_ || player == nullptr) return;
    food_ = GetComponentInChildren<Eatable>(false);
    const Eatable* food = food_.get();
    if (food == nullptr || food->IsConsumed()) return;
    if (allRB_.empty()) {
        for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(false))
            allRB_.emplace_back(body);
    }
    if (allCollisions_.empty()) {
        for (engine::Collider* collider : GetComponentsInChildren<engine::Collider>(false))
            allCollisions_.emplace_back(collider);
    }
    // Entry i here belongs to entry i of the gathered lists. The flags are taken afresh for each
    // flight, and an entry whose component is gone stays false.
    kinematic_.assign(allRB_.size(), false);
    collisions_.assign(allCollisions_.size(), false);
    for (std::size_t i = 0; i < allRB_.size(); ++i) {
        engine::Rigidbody* body = allRB_[i].get();
        if (body == nullptr) continue;
        kinematic_[i] = body->isKinematic;
        // The velocities are cleared while the body is still dynamic, so a cancelled flight does
        // not give it back its earlier motion.
        if (!body->isKinematic) {
            body->SetVelocity(engine::Vector3::Zero());
            body->SetAngularVelocity(engine::Vector3::Zero());
        }
        body->isKinematic = true;
    }
    for (std::size_t i = 0; i < allCollisions_.size(); ++i) {
        engine::Collider* collider = allCollisions_[i].get();
        if (collider == nullptr) continue;
        collisions_[i] = collider->enabled();
        collider->SetEnabled(false);
    }
    inFlight_ = true;
    // The lower clamp also keeps Flight from dividing by a zero duration.
    flight_ = StartRoutine(Flight(engine::Ref<PlayerEating>(player),
                                  engine::Mathf::Clamp(duration, kMinDuration, kMaxDuration)));
}

void EnemyMagnet::MagnetEffect(engine::GameObject* ball, float moveDuration) {
    if (ball == nullptr) return;
    if (PlayerEating* player = ball->GetComponentInParent<PlayerEating>())
        Collect(player, moveDuration);
}

engine::Routine EnemyMagnet::Flight(engine::Ref<PlayerEating> player, float duration) {
    const engine::Ref<engine::GameObject> root(&food_->MotionRoot());
    const engine::Vector3 start = root->transform().position();
    // For example, an arcHeight of 0 gives 1.25, 2 stays 2 and 5 becomes 3.
    const float height = arcHeight > 0.0f ? std::min(arcHeight, kMaxArcHeight) : kDefaultArcHeight;
    float elapsed = 0.0f;
    while (true) {
        // Tested before the next move, so the enemy has spent a frame at the mouth (t = 1) when it
        // is handed over. It also comes before the abort test: a flight that has run its time
        // delivers even if the level has just ended.
        if (elapsed >= duration) {
            flight_ = {};
            // Cleared before the handover, because eating later deactivates the enemy; the Cancel
            // from OnDisable then finds no flight and does not undo the freeze.
            inFlight_ = false;
            collected_ = true;
            // The enemy stays frozen: eating takes over from here.
            if (PlayerEating* eater = player.get()) eater->RecoveryQueue(food_.get());
            co_return;
        }
        const Eatable* food = food_.get();
        engine::GameObject* flown = root.get();
        // The flight loses its purpose when the ball or the enemy is gone, when the enemy has been
        // eaten already, or when the level is over.
        if (!player || food == nullptr || food->IsConsumed() || flown == nullptr ||
            RecoverySession::Failed() || RecoverySession::Complete()) {
            flight_ = {};
            // The depth is corrected while the colliders are still off, so they do not come back
            // on out in front of the play depth.
            BackToDepth();
            RestorePhysics();
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        // The last step usually overshoots, for example 1.02 s of a 1 s flight, and the clamp then
        // puts the enemy exactly at the mouth.
        const float t = engine::Mathf::Clamp01(elapsed / duration);
        // Read every frame: a ball that moves is followed.
        const engine::Vector3 target = MouthOf(*player.get());
        // Eases in and out: t = 0.25 gives 0.156, 0.5 gives 0.5 and 0.75 gives 0.844.
        const float s = engine::Mathf::Clamp01(t * t * (3.0f - 2.0f * t));
        // Zero at both ends and 1 halfway, so the rise and the shift towards the camera vanish at
        // the start and at the mouth. At t = 0.5 with the default height, the enemy is 1.25 m up
        // and 3 m nearer.
        const float bow = engine::Mathf::Sin(t * engine::Mathf::PI);
        const engine::Camera* camera = engine::Camera::main();
        // Holds the whole current shift, not this frame's change, because the position is computed
        // from start each time; BackToDepth can therefore remove it with one subtraction.
        nearer_ = (camera != nullptr ? camera->forward() : engine::Vector3(0.0f, 0.0f, 1.0f)) *
                  (-kTowardsCamera * bow);
        flown->transform().SetPosition(start + (target - start) * s +
                                       engine::Vector3::Up() * (bow * height) + nearer_);
        co_await engine::NextFrame();
    }
}

void EnemyMagnet::Cancel() {
    if (flight_) StopRoutine(flight_);
    flight_ = {};
    if (!inFlight_) return;
    BackToDepth();
    RestorePhysics();
}

// Takes out the camera shift alone; progress along the path and the rise remain. Zeroing nearer_
// keeps a second call from moving the enemy again.
void EnemyMagnet::BackToDepth() {
    if (const Eatable* food = food_.get()) {
        engine::Transform& t = food->MotionRoot().transform();
        t.SetPosition(t.position() - nearer_);
    }
    nearer_ = engine::Vector3::Zero();
}

void EnemyMagnet::RestorePhysics() {
    inFlight_ = false;
    // Before the first flight the lists are empty and nothing happens; components destroyed since
    // then are skipped.
    for (std::size_t i = 0; i < allRB_.size() && i < kinematic_.size(); ++i) {
        if (engine::Rigidbody* body = allRB_[i].get()) body->isKinematic = kinematic_[i];
    }
    for (std::size_t i = 0; i < allCollisions_.size() && i < collisions_.size(); ++i) {
        if (engine::Collider* collider = allCollisions_[i].get())
            collider->SetEnabled(collisions_[i]);
    }
}

void EnemyMagnet::OnDisable() {
    Cancel();
}

void EnemyMagnet::Reflect(engine::TypeBuilder<EnemyMagnet>& t) {
    t.Field("arcHeight", &EnemyMagnet::arcHeight);
}

}  // namespace game
