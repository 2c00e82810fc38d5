#include "game/powerups/RecoveredPowerUps.h"

#include "engine/core/Time.h"
#include "game/session/RecoverySession.h"

namespace game {

engine::Ref<RecoveredPowerUps> RecoveredPowerUps::active_;

bool RecoveredPowerUps::ShieldActive() const {
    return engine::Time::time() < shieldUntil && !RecoverySession::Failed() &&
           !RecoverySession::Complete();
}

bool RecoveredPowerUps::SandActive() const {
    return engine::Time::time() < sandUntil && !RecoverySession::Failed() &&
           !RecoverySession::Complete();
}

void RecoveredPowerUps::Awake() {
    active_ = this;
}

void RecoveredPowerUps::OnDisable() {
    shieldUntil = 0.0f;
    if (active_.get() == this) active_.Reset();
}

void RecoveredPowerUps::OnDestroy() {
    if (active_.get() == this) active_.Reset();
}

}  // namespace game
