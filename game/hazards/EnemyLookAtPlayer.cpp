/*
 * Separates sensing from movement. Update rescans at intervals, storing the nearest ball in range
 * and whether the sand layer blocks the straight line to it. FixedUpdate uses that stored result
 * at each physics step but steers by the ball's current position. Both stop acting once the level
 * is over, without clearing the body's velocity.
 */
#include "game/hazards/EnemyLookAtPlayer.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/eating/PlayerEating.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kScanInterval = 0.1f;
// Closer than this (squared, in the plane) and the enemy stops pushing.
constexpr float kArrivedSqr = 0.01f;

bool LevelOver() {
    return RecoverySession::Failed() || RecoverySession::Complete();
}

}  // namespace

void EnemyLookAtPlayer::Awake() {
    if (!rb) rb = GetComponent<engine::Rigidbody>();
}

void EnemyLookAtPlayer::Update() {
    if (LevelOver()) return;
    const float now = engine::Time::time();
    if (now < nextScan_) return;
    // Clearing first makes a ball that has left the range forgotten; between scans the previous
    // choice stands.
    player_.Reset();
    nextScan_ = now + kScanInterval;
    const engine::Vector3 here = transform().position();
    // Starting at the squared range makes one comparison serve as both range limit and nearest
    // search: with 5 m it starts at 25, so a ball at 4 m (16) is taken and one at 6 m (36) is not.
    float best = detectionDistance * detectionDistance;
    for (const engine::Ref<PlayerEating>& entry : RecoverySession::Players()) {
        PlayerEating* ball = entry.get();
        if (ball == nullptr) continue;
        const float d2 = (ball->transform().position() - here).SqrMagnitude();
        if (d2 < best) {
            best = d2;
            player_ = ball;
        }
    }
    if (PlayerEating* ball = player_.get()) {
        const engine::Vector3 towards = ball->transform().position() - here;
        // The ray ends at the ball's position, so sand beyond it does not count as blocking.
        blocked_ = engine::Physics::Raycast(here, towards, towards.Magnitude(), sandLayer.value,
                                            engine::QueryTriggerInteraction::Ignore);
    }
}

void EnemyLookAtPlayer::FixedUpdate() {
    const PlayerEating* ball = player_.get();
    engine::Rigidbody* body = rb.get();
    if (ball == nullptr || blocked_ || body == nullptr || body->isKinematic || LevelOver()) return;
    engine::Vector3 d = ball->transform().position() - body->position();
    d.z = 0.0f;
    // The normalised direction makes the acceleration equal to moveSpeed at any distance beyond
    // 0.1 m, and Acceleration mode makes it independent of mass.
    if (d.SqrMagnitude() > kArrivedSqr)
        body->AddForce(d.Normalized() * moveSpeed, engine::ForceMode::Acceleration);
}

void EnemyLookAtPlayer::Reflect(engine::TypeBuilder<EnemyLookAtPlayer>& t) {
    t.Field("rb", &EnemyLookAtPlayer::rb)
        .Field("detectionDistance", &EnemyLookAtPlayer::detectionDistance)
        .Field("sandLayer", &EnemyLookAtPlayer::sandLayer)
        .Field("moveSpeed", &EnemyLookAtPlayer::moveSpeed);
}

}  // namespace game
