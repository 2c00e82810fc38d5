/*
 * Runs the booster buttons: it decides which are unlocked, spends or requests a booster on a
 * press, and redraws icons and counts. The first Update calls SetUp, which wires each button to
 * Use. Use either consumes a stored booster and calls Apply at once, or waits for an advert whose
 * callback calls Apply. magnetUsed_, awaitingReward_ and buttonsReadyAt_ feed the lock that
 * ButtonsLocked reports, so a change to one of them is followed by RefreshInventory. Inventory
 * changes reach the same redraw through the Changed event while the bar is enabled.
 */
#include "game/powerups/PowerUpUI.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/powerups/BoosterInventory.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "game/powerups/RecoveredRewardAds.h"
#include "game/session/RecoverySession.h"
#include "game/session/SaveManager.h"

namespace game {

namespace {

// Unscaled seconds a message stays up.
constexpr float kMessageSeconds = 2.5f;
// The shortest sand booster the bar starts, in seconds.
constexpr float kMinSandSeconds = 0.1f;

bool Outcome() {
    return RecoverySession::Complete() || RecoverySession::Failed();
}

RewardedTypes RequestKind(PowerUpType type) {
    switch (type) {
        case PowerUpType::Magnet:
            return RewardedTypes::MagnetPowerUp;
        case PowerUpType::Shield:
            return RewardedTypes::ShieldPowerUp;
        default:
            return RewardedTypes::SandBooster;
    }
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* go = object.get()) go->SetActive(active);
}

}  // namespace

void PowerUpIdentity::Reflect(engine::TypeBuilder<PowerUpIdentity>& t) {
    t.Field("type", &PowerUpIdentity::type)
        .Field("lockIcon", &PowerUpIdentity::lockIcon)
        .Field("adIcon", &PowerUpIdentity::adIcon)
        .Field("btn", &PowerUpIdentity::btn)
        .Field("levelIndex", &PowerUpIdentity::levelIndex)
        .Field("typeCount", &PowerUpIdentity::typeCount);
}

// The first entry with the type decides, so a type listed twice follows the earlier levelIndex. A
// type without an entry counts as locked even if its unlock was stored. With levelIndex 4, level 4
// unlocks it by itself, while level 3 needs the stored unlock.
bool PowerUpUI::IsUnlocked(PowerUpType type) const {
    const auto it = std::find_if(powerUpIdentities.begin(), powerUpIdentities.end(),
                                 [type](const PowerUpIdentity& id) { return id.type == type; });
    if (it == powerUpIdentities.end()) return false;
    if (SaveManager::GetCurrentLevel() >= it->levelIndex) return true;
    return SaveManager::IsBoosterUnlocked(type);
}

void PowerUpUI::MarkUnlocks() const {
    for (const PowerUpIdentity& id : powerUpIdentities) {
        if (IsUnlocked(id.type)) SaveManager::SetBoosterUnlocked(id.type);
    }
}

void PowerUpUI::SetUp() {
    initialized_ = true;
    SetActive(powerUpLockedPopUp, false);
    MarkUnlocks();
    for (const PowerUpIdentity& id : powerUpIdentities) {
        engine::Button* button = id.btn.get();
        if (button == nullptr) continue;
        button->gameObject().SetActive(true);
        // What the content bound to the button gives way to the bar's own press.
        button->onClick = engine::PersistentEvent();
        // The listener may be called after the bar is gone, hence the Ref. The type is copied
        // because a reference to id would dangle if powerUpIdentities were reallocated.
        const engine::Ref<PowerUpUI> self(this);
        const PowerUpType type = id.type;
        button->onClick.AddListener([self, type] {
            if (PowerUpUI* bar = self.get()) bar->Use(type);
        });
    }
    RefreshInventory();
}

void PowerUpUI::ResetForLevel() {
    // Nothing else in this class clears the magnet lock, so one magnet locks the bar until the
    // next level reload.
    magnetUsed_ = false;
    awaitingReward_ = false;
    buttonsReadyAt_ = 0.0f;
    MarkUnlocks();
    RefreshInventory();
}

// The lock covers the whole bar, not one booster. At exactly buttonsReadyAt_ the time test is
// already false, which matches the >= in Update, so the redraw made there finds that lock lifted.
bool PowerUpUI::ButtonsLocked() const {
    return magnetUsed_ || awaitingReward_ || engine::Time::time() < buttonsReadyAt_ || Outcome();
}

void PowerUpUI::RefreshInventory() {
    const BoosterInventory& inventory = BoosterInventory::Saved();
    const bool locked = ButtonsLocked();
    for (const PowerUpIdentity& id : powerUpIdentities) {
        const bool unlocked = IsUnlocked(id.type);
        const int owned = inventory.Count(id.type);
        SetActive(id.lockIcon, !unlocked);
        // The advert icon and the count exclude each other: 0 owned shows the icon, 2 owned shows
        // "2". A locked booster shows neither, even if some are owned.
        SetActive(id.adIcon, unlocked && owned == 0);
        if (engine::Text* count = id.typeCount.get()) {
            count->SetText(std::to_string(owned));
            count->gameObject().SetActive(unlocked && owned > 0);
        }
        // The unlock state is left out on purpose of this test: a locked booster's button must
        // stay pressable for Use to show its unlock message.
        if (engine::Button* button = id.btn.get()) button->SetInteractable(!locked);
    }
}

void PowerUpUI::Use(PowerUpType type) {
    if (!IsUnlocked(type)) {
        LockEffect(type);
        return;
    }
    // Tested again although the buttons are disabled while locked, because MagnetBooster and its
    // siblings call Use directly.
    if (magnetUsed_ || awaitingReward_) return;
    if (engine::Time::time() < buttonsReadyAt_ || Outcome()) return;
    // Must come before TryConsume, or a booster would be spent with no level to start it in.
    if (RecoveredPowerUps::ForLevel() == nullptr) return;
    if (BoosterInventory::Saved().TryConsume(type)) {
        Apply(type);
        return;
    }
    // Set before the request, so that a callback run within Request clears it afterwards instead
    // of leaving the bar locked.
    awaitingReward_ = true;
    RefreshInventory();
    const engine::Ref<PowerUpUI> self(this);
    RecoveredRewardAds::Request(RequestKind(type), [self, type](bool watched) {
        PowerUpUI* bar = self.get();
        if (bar == nullptr) return;
        bar->awaitingReward_ = false;
        if (watched) {
            // The rewarded booster starts directly and does not pass through the inventory.
            bar->Apply(type);
        } else {
            bar->ShowMessage(kNoAdvertMessage);
        }
        bar->RefreshInventory();
    });
}

void PowerUpUI::Apply(PowerUpType type) {
    RecoveredPowerUps* powerUps = RecoveredPowerUps::ForLevel();
    if (powerUps == nullptr) return;
    if (type == PowerUpType::SandBooster) {
        // The two lower limits differ: a sandDelay of 0 gives a sand booster of 0.1 s and no
        // button delay, while 4 gives 4 s for both. The 0.1 also keeps the duration positive,
        // since Activate takes 0 as a request for its default.
        powerUps->Activate(type, std::max(sandDelay, kMinSandSeconds));
        buttonsReadyAt_ = engine::Time::time() + std::max(sandDelay, 0.0f);
    } else {
        // A negative duration selects the default length in Activate. A shield sets no lock, so
        // further boosters can be pressed while it runs.
        powerUps->Activate(type, -1.0f);
        if (type == PowerUpType::Magnet) magnetUsed_ = true;
    }
    RefreshInventory();
}

void PowerUpUI::LockEffect(PowerUpType type) {
    for (const PowerUpIdentity& id : powerUpIdentities) {
        if (id.type != type) continue;
        ShowMessage("Unlocks at level " + std::to_string(id.levelIndex + 1));
        return;
    }
}

void PowerUpUI::ShowMessage(const std::string& message) {
    if (engine::Text* label = textOfLockPowerUp.get()) label->SetText(message);
    SetActive(powerUpLockedPopUp, true);
    // A message shown while another is up replaces its text and starts the time afresh. Unscaled
    // time lets it run out even while game time stands still.
    messageUntil_ = engine::Time::unscaledTime() + kMessageSeconds;
}

std::vector<PowerUpType> PowerUpUI::ReturnUnlockedPopUps() const {
    std::vector<PowerUpType> types;
    for (const PowerUpIdentity& id : powerUpIdentities) {
        if (IsUnlocked(id.type)) types.push_back(id.type);
    }
    return types;
}

void PowerUpUI::OnEnable() {
    changed_ = BoosterInventory::Changed.Add(this, &PowerUpUI::RefreshInventory);
    // Makes up for inventory changes missed while disabled. Before SetUp it is skipped, as SetUp
    // ends with its own redraw.
    if (initialized_) RefreshInventory();
}

void PowerUpUI::OnDisable() {
    BoosterInventory::Changed.Remove(changed_);
    changed_ = 0;
}

void PowerUpUI::Update() {
    if (!initialized_) SetUp();
    if (messageUntil_ > 0.0f && engine::Time::unscaledTime() >= messageUntil_) {
        messageUntil_ = 0.0f;
        SetActive(powerUpLockedPopUp, false);
    }
    // Resetting the deadline to 0 makes this redraw happen once, when the delay ends, and not on
    // every later frame.
    if (buttonsReadyAt_ > 0.0f && engine::Time::time() >= buttonsReadyAt_) {
        buttonsReadyAt_ = 0.0f;
        RefreshInventory();
    }
}

void PowerUpUI::Reflect(engine::TypeBuilder<PowerUpUI>& t) {
    t.Field("sandDelay", &PowerUpUI::sandDelay)
        .Field("powerUpIdentities", &PowerUpUI::powerUpIdentities)
        .Field("powerUpLockedPopUp", &PowerUpUI::powerUpLockedPopUp)
        .Field("textOfLockPowerUp", &PowerUpUI::textOfLockPowerUp)
        .Method("MagnetBooster", &PowerUpUI::MagnetBooster)
        .Method("ShieldBooster", &PowerUpUI::ShieldBooster)
        .Method("SandBooster", &PowerUpUI::SandBooster)
        .Method("MagnetBoosterReward", &PowerUpUI::MagnetBoosterReward)
        .Method("ShieldEffectReward", &PowerUpUI::ShieldEffectReward)
        .Method("SandBoosterReward", &PowerUpUI::SandBoosterReward)
        .Method("LockMagnet", &PowerUpUI::LockMagnet)
        .Method("LockShield", &PowerUpUI::LockShield)
        .Method("LockTornado", &PowerUpUI::LockTornado)
        .Method("CheckTutorial", &PowerUpUI::CheckTutorial);
}

}  // namespace game
