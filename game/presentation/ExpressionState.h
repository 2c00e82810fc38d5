#pragma once

#include <cstdint>

namespace game {

// The faces a player ball can wear, in no order of priority.
enum class ExpressionState : std::int32_t {
    Idle = 0,
    Happy = 1,         // an enemy is near
    Scare = 2,         // a bigger enemy is near
    Eat = 3,           // eating
    SemiEat = 4,       // shortly after a small meal
    FinalAllDone = 5,  // the level has been won
};

}  // namespace game
