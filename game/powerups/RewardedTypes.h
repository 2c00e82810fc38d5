#pragma once

#include <cstdint>

namespace game {

// The kind of a rewarded request, handed to the advert provider with it.
enum class RewardedTypes : std::int32_t {
    None = 0,
    NextLevelReward = 1,
    TripleReward = 2,
    MagnetPowerUp = 3,
    ShieldPowerUp = 4,
    SandBooster = 5,
    PowerUpPopUp_Magnet = 6,
    PowerUpPopUp_Sand = 7,
    PowerUpPopUp_Sheild = 8,
    PowerUpPopUp_ThreeInOne = 9,
    CharacterSelection_PopUp = 10,
    Hint = 11,
};

}  // namespace game
