#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "game/powerups/PowerUpType.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class Eatable;
class PlayerEating;
class PlayerEffects;
class RecoveredMagnetPulse;

// The boosters of the level in play, on the level's root object: added by ForLevel the first
// time the power-up bar accepts a press in a level, it keeps each booster's end time and carries
// the boosters out (shield effects, magnet flights and rings, the tornado and its sweeps). Update
// keeps the effects in line with time and ends everything once the level has an outcome.
class RecoveredPowerUps : public engine::Behaviour {
public:
    // Scaled game time (seconds since start) at which each booster ends; 0 at creation.
    float shieldUntil = 0.0f;
    float sandUntil = 0.0f;
    float magnetUntil = 0.0f;

    // The instance of the level in play, or null.
    static RecoveredPowerUps* Active() { return active_.get(); }
    // The instance on the current level's object, added there when missing; null without a game
    // manager, level controller or current level.
    static RecoveredPowerUps* ForLevel();

    // Player balls cannot die: the shield time has not run out and the level is neither
    // failed nor complete. Computed on every read.
    bool ShieldActive() const;
    // Digs use the booster's radius and power: the sand booster's time has not run out and the
    // level is neither failed nor complete. Computed on every read.
    bool SandActive() const;
    // Enemies are being flown to the balls; nothing reads it but tests.
    bool MagnetActive() const;

    // Starts (or restarts) a booster for duration seconds of scaled time; 0 or less means the
    // booster's default (shield 15, magnet 8, sand 3). Nothing once the level has an outcome or
    // when the level has no player.
    void Activate(PowerUpType type, float duration);
    // Shows or hides the balls' shield effects when ShieldActive changed since the last call.
    void RefreshShield();

    // The tornado effect of the sand booster, or null.
    engine::GameObject* tornado() const { return tornado_.get(); }
    // Where the tornado stands (world metres), taken at each sand booster activation.
    engine::Vector3 sandOrigin() const { return sandOrigin_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ActivateMagnet();
    void ActivateSand();
    // Stands the tornado a little along the camera's view from sandOrigin.
    void PlaceTornado(engine::GameObject& tornado) const;
    // The first time an outcome is seen: every booster ends, flights stop, effects go.
    void Finish();
    // The live, active and enabled player nearest to a world point; earlier entries win ties.
    PlayerEating* NearestPlayer(engine::Vector3 point) const;

    static engine::Ref<RecoveredPowerUps> active_;

    std::vector<engine::Ref<PlayerEating>> players_;
    // The PlayerEffects of each player that has one, in player order.
    std::vector<engine::Ref<PlayerEffects>> effects_;
    std::vector<engine::Ref<Eatable>> targets_;
    // One magnet ring per entry of players_, made on first need.
    std::vector<engine::Ref<RecoveredMagnetPulse>> pulses_;
    engine::Ref<engine::GameObject> tornado_;
    engine::Vector3 sandOrigin_;
    bool shieldVisible_ = false;
    // The level has failed or completed: nothing can be activated any more.
    bool finished_ = false;
};

}  // namespace game
