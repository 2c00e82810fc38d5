#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/powerups/PowerUpIdentity.h"
#include "game/powerups/PowerUpType.h"

namespace engine {
template <class T>
class TypeBuilder;
class Text;
}  // namespace engine

namespace game {

// The row of booster buttons on the in-level interface. It shows for each booster whether it
// is unlocked, how many are owned and whether an advert would be needed; a press spends one and
// starts it, or asks for a rewarded advert when none is owned. Update times out its message and
// the lock after a sand booster; its first Update sets the buttons up.
class PowerUpUI : public engine::Behaviour {
public:
    // Seconds: the duration given to a sand booster, and how long the whole bar stays locked
    // after one.
    float sandDelay = 0.0f;
    std::vector<PowerUpIdentity> powerUpIdentities;
    // The message pop-up and its label.
    engine::Ref<engine::GameObject> powerUpLockedPopUp;
    engine::Ref<engine::Text> textOfLockPowerUp;

    static constexpr const char* kNoAdvertMessage = "No rewarded ad available. Try again later.";

    // Called for every bar, inactive ones included, after each level reload.
    void ResetForLevel();
    // The stored level index has reached the booster's unlock level, or its unlock was stored.
    bool IsUnlocked(PowerUpType type) const;
    // Redraws every button: lock and advert icons, counts, whether it can be pressed.
    void RefreshInventory();
    // The press of a booster's button.
    void Use(PowerUpType type);
    // Starts a booster in the level without spending one.
    void Apply(PowerUpType type);
    // Shows the level at which the booster unlocks.
    void LockEffect(PowerUpType type);
    // Shows message on the pop-up for 2.5 s of unscaled time.
    void ShowMessage(const std::string& message);
    // The types of all unlocked buttons, in button order.
    std::vector<PowerUpType> ReturnUnlockedPopUps() const;

    // Entry points for editor-bound controls.
    void MagnetBooster() { Use(PowerUpType::Magnet); }
    void ShieldBooster() { Use(PowerUpType::Shield); }
    void SandBooster() { Use(PowerUpType::SandBooster); }
    void MagnetBoosterReward() { Apply(PowerUpType::Magnet); }
    void ShieldEffectReward() { Apply(PowerUpType::Shield); }
    void SandBoosterReward() { Apply(PowerUpType::SandBooster); }
    void LockMagnet() { LockEffect(PowerUpType::Magnet); }
    void LockShield() { LockEffect(PowerUpType::Shield); }
    void LockTornado() { LockEffect(PowerUpType::SandBooster); }
    void CheckTutorial() { RefreshInventory(); }

    bool magnetUsed() const { return magnetUsed_; }
    bool awaitingReward() const { return awaitingReward_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<PowerUpUI>& t);

private:
    void SetUp();
    // Stores the unlock of every booster that is unlocked now, so it stays unlocked once the
    // level index wraps.
    void MarkUnlocks() const;
    bool ButtonsLocked() const;

    bool initialized_ = false;
    bool magnetUsed_ = false;
    bool awaitingReward_ = false;
    // Scaled game time before which the buttons stay locked; 0: none.
    float buttonsReadyAt_ = 0.0f;
    // Unscaled time at which the message hides; 0: no message.
    float messageUntil_ = 0.0f;
    engine::Event<>::Handle changed_ = 0;
};

}  // namespace game
