/*
 * Polls the distance from this object to each player ball and passes the enemy to RecoveryQueue on
 * those strictly inside the radius. A timer advanced by Update spaces the checks out, and it
 * stands still while the enemy is missing or consumed. A ball that stays in range is handed the
 * same enemy again at each check.
 */
#include "game/eating/PlayerSphereDetector.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerEating.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kMaxRadius = 1.5f;
constexpr float kMinInterval = 0.05f;

}  // namespace

void PlayerSphereDetector::Update() {
    Eatable* enemy = eatableEnemy.get();
    if (enemy == nullptr || enemy->IsConsumed()) return;
    detectionTimer_ += engine::Time::deltaTime();
    if (detectionTimer_ < std::max(detectionInterval, kMinInterval)) return;
    // The overshoot is dropped: with an interval of 0.1 and frames of 0.04 s, checks come every
    // 0.12 s.
    detectionTimer_ = 0.0f;
    const float radius = std::min(detectionRadius, kMaxRadius);
    const engine::Vector3 here = transform().position();
    for (const engine::Ref<PlayerEating>& entry : RecoverySession::Players()) {
        PlayerEating* player = entry.get();
        if (player == nullptr) continue;
        if (engine::Vector3::Distance(player->transform().position(), here) < radius)
            player->RecoveryQueue(enemy);
    }
}

void PlayerSphereDetector::Reflect(engine::TypeBuilder<PlayerSphereDetector>& t) {
    t.Field("detectionRadius", &PlayerSphereDetector::detectionRadius)
        .Field("detectionInterval", &PlayerSphereDetector::detectionInterval)
        .Field("eatableEnemy", &PlayerSphereDetector::eatableEnemy);
}

}  // namespace game
