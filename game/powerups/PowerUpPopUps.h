#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/powerups/PowerUpType.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// One panel of the reward pop-up and the booster it offers.
struct PowerUpObjectsHolder {
    PowerUpType PowerUpPopUpTypes = PowerUpType::Shield;
    engine::Ref<engine::GameObject> panel;

    static void Reflect(engine::TypeBuilder<PowerUpObjectsHolder>& t);
};

// A pop-up that offers a free booster for a rewarded advert: it opens on the panel of a random
// unlocked booster, and a watched advert adds the booster to the stored counts and closes it.
// Driven by its buttons only; the interface keeps it closed unless content opens it.
class PowerUpPopUps : public engine::Behaviour {
public:
    std::vector<PowerUpObjectsHolder> powerUpObjectsHolders;

    // Opens on a random booster that the first active power-up bar has unlocked.
    void RandomSpawner();
    // Opens on a random member of types (one listed twice is twice as likely); nothing for none.
    void SpawnSpecific(const std::vector<PowerUpType>& types);

    // Accept buttons: each asks for an advert and grants its booster when it was watched.
    void MagnetReward_Btn();
    void ShieldReward_Btn();
    void SandBoosterRewardBtn();
    void ThreeInOneRewardBtn();

    // Grants at once: one of the booster (three-in-one: one of each), then the pop-up closes.
    void MagnetReward();
    void ShieldReward();
    void SandBoosterReward();
    void ThreeInOneReward();

    static void Reflect(engine::TypeBuilder<PowerUpPopUps>& t);

private:
    void Grant(std::initializer_list<PowerUpType> types);
};

}  // namespace game
