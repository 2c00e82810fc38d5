#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// The boosters of the level in play, on the level's root object. So far a shell: it knows when
// the shield and the sand booster end and whether they hold; activating boosters comes with the
// power-ups.
class RecoveredPowerUps : public engine::Behaviour {
public:
    // Scaled game time (seconds since start) at which the shield ends; 0 at creation.
    float shieldUntil = 0.0f;
    // Scaled game time (seconds since start) at which the sand booster ends; 0 at creation.
    float sandUntil = 0.0f;

    // The instance of the level in play, or null.
    static RecoveredPowerUps* Active() { return active_.get(); }

    // Player balls cannot die: the shield time has not run out and the level is neither
    // failed nor complete. Computed on every read.
    bool ShieldActive() const;
    // Digs use the booster's radius: the sand booster's time has not run out and the level is
    // neither failed nor complete. Computed on every read.
    bool SandActive() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static engine::Ref<RecoveredPowerUps> active_;
};

}  // namespace game
