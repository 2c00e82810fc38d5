#pragma once

#include <cstdint>

namespace game {

// The boosters a player can own and use in a level; All names no single booster.
enum class PowerUpType : std::int32_t {
    Shield = 0,
    Magnet = 1,
    SandBooster = 2,
    All = 3,
};

}  // namespace game
