/*
 * Filters an enemy's collisions before showing a hit: the level must still be running, the gap
 * since the last accepted hit must be over, and the relative speed must reach the threshold.
 * nextImpact_ carries that gap between collisions.
 */
#include "game/hazards/EnemyCollisionEffects.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "game/presentation/RecoveredEffects.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kMinForce = 1.0f;
constexpr float kHitGap = 0.1f;
constexpr float kEffectLifetime = 5.0f;

}  // namespace

void EnemyCollisionEffects::OnCollisionEnter(const engine::Collision& collision) {
    if (RecoverySession::Complete() || RecoverySession::Failed()) return;
    const float now = engine::Time::time();
    if (now < nextImpact_) return;
    if (collision.relativeVelocity.Magnitude() < std::max(highCollisionForce, kMinForce)) return;
    // Weak contacts have already returned, so they do not delay a hard one that follows within 0.1
    // s.
    nextImpact_ = now + kHitGap;
    SpawnCollisionParticle(collision);
}

void EnemyCollisionEffects::SpawnCollisionParticle(const engine::Collision& collision) {
    if (collision.contactCount() == 0) return;
    RecoveredEffects::Spawn("Hit", collision.GetContact(0).point, nullptr, kEffectLifetime);
}

void EnemyCollisionEffects::Reflect(engine::TypeBuilder<EnemyCollisionEffects>& t) {
    t.Field("highCollisionForce", &EnemyCollisionEffects::highCollisionForce);
}

}  // namespace game
