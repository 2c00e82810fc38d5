#pragma once

#include <cstdint>

namespace game {

// The phase of the gameplay scene as the game manager records it.
enum class GameState : std::int32_t {
    GameInit = 0,
    GameStart = 1,
    LevelFailed = 2,
    LevelComplete = 3,
    Retry = 4,
};

}  // namespace game
