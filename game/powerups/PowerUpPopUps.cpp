/*
 * Opens a reward pop-up on the panel of one unlocked booster and turns a watched advert into
 * stored boosters. RandomSpawner takes the unlocked types from a power-up bar and hands them to
 * SpawnSpecific, which shows the matching panel. An accept button goes through RequestThen, whose
 * callback runs the matching grant method, and that ends in Grant, which adds to the saved
 * inventory and hides the object. No booster is started in the level here; the new counts wait for
 * a press on the bar.
 */
#include "game/powerups/PowerUpPopUps.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Find.h"
#include "engine/core/Random.h"
#include "game/powerups/BoosterInventory.h"
#include "game/powerups/PowerUpUI.h"
#include "game/powerups/RecoveredRewardAds.h"

namespace game {

namespace {

// Asks for an advert of kind and runs grant on popUp when it was watched and is still there.
void RequestThen(PowerUpPopUps& popUp, RewardedTypes kind, void (PowerUpPopUps::*grant)()) {
    // The answer can come after the pop-up is gone, so the callback keeps a Ref and looks the
    // object up again instead of capturing popUp.
    const engine::Ref<PowerUpPopUps> self(&popUp);
    RecoveredRewardAds::Request(kind, [self, grant](bool watched) {
        if (PowerUpPopUps* live = self.get(); live != nullptr && watched) (live->*grant)();
    });
}

}  // namespace

void PowerUpObjectsHolder::Reflect(engine::TypeBuilder<PowerUpObjectsHolder>& t) {
    t.Field("PowerUpPopUpTypes", &PowerUpObjectsHolder::PowerUpPopUpTypes)
        .Field("panel", &PowerUpObjectsHolder::panel);
}

void PowerUpPopUps::RandomSpawner() {
    // The loop returns in its first pass, so one bar decides; without a bar nothing opens.
    for (const PowerUpUI* bar : engine::FindObjectsOfType<PowerUpUI>()) {
        SpawnSpecific(bar->ReturnUnlockedPopUps());
        return;
    }
}

void PowerUpPopUps::SpawnSpecific(const std::vector<PowerUpType>& types) {
    if (types.empty() || powerUpObjectsHolders.empty()) return;
    const int count = static_cast<int>(types.size());
    // Range must exclude its upper end: with three types the index has to be 0, 1 or 2.
    const PowerUpType pick = types[static_cast<std::size_t>(engine::Random::Range(0, count))];
    gameObject().SetActive(true);
    // Every holder is visited, so a panel left showing by an earlier opening is hidden when
    // another type is picked.
    for (const PowerUpObjectsHolder& holder : powerUpObjectsHolders) {
        if (engine::GameObject* panel = holder.panel.get())
            panel->SetActive(holder.PowerUpPopUpTypes == pick);
    }
}

void PowerUpPopUps::MagnetReward_Btn() {
    RequestThen(*this, RewardedTypes::PowerUpPopUp_Magnet, &PowerUpPopUps::MagnetReward);
}

void PowerUpPopUps::SandBoosterRewardBtn() {
    RequestThen(*this, RewardedTypes::PowerUpPopUp_Sand, &PowerUpPopUps::SandBoosterReward);
}

void PowerUpPopUps::ShieldReward_Btn() {
    RequestThen(*this, RewardedTypes::PowerUpPopUp_Sheild, &PowerUpPopUps::ShieldReward);
}

void PowerUpPopUps::ThreeInOneRewardBtn() {
    RequestThen(*this, RewardedTypes::PowerUpPopUp_ThreeInOne, &PowerUpPopUps::ThreeInOneReward);
}

void PowerUpPopUps::Grant(std::initializer_list<PowerUpType> types) {
    for (PowerUpType type : types)
        BoosterInventory::Saved().Add(type, 1);
    gameObject().SetActive(false);
}

void PowerUpPopUps::MagnetReward() {
    Grant({PowerUpType::Magnet});
}

void PowerUpPopUps::ShieldReward() {
    Grant({PowerUpType::Shield});
}

void PowerUpPopUps::SandBoosterReward() {
    Grant({PowerUpType::SandBooster});
}

void PowerUpPopUps::ThreeInOneReward() {
    Grant({PowerUpType::Magnet, PowerUpType::SandBooster, PowerUpType::Shield});
}

void PowerUpPopUps::Reflect(engine::TypeBuilder<PowerUpPopUps>& t) {
    t.Field("powerUpObjectsHolders", &PowerUpPopUps::powerUpObjectsHolders)
        .Method("RandomSpawner", &PowerUpPopUps::RandomSpawner)
        .Method("MagnetReward_Btn", &PowerUpPopUps::MagnetReward_Btn)
        .Method("ShieldReward_Btn", &PowerUpPopUps::ShieldReward_Btn)
        .Method("SandBoosterRewardBtn", &PowerUpPopUps::SandBoosterRewardBtn)
        .Method("ThreeInOneRewardBtn", &PowerUpPopUps::ThreeInOneRewardBtn)
        .Method("MagnetReward", &PowerUpPopUps::MagnetReward)
        .Method("ShieldReward", &PowerUpPopUps::ShieldReward)
        .Method("SandBoosterReward", &PowerUpPopUps::SandBoosterReward)
        .Method("ThreeInOneReward", &PowerUpPopUps::ThreeInOneReward);
}

}  // namespace game
