#pragma once

#include <cstdint>

namespace game {

// The sound identifiers; the numbers are what the sound table stores.
enum class SoundType : std::int32_t {
    SAND_SOUND = 0,
    BACKGROUND_MUSIC_GAMEPLAY = 1,
    BUTTON_CLICK = 2,
    LEVEL_COMPLETE = 3,
    LEVEL_FAILED = 4,
    EATEN = 5,
    EATEN_LAST_ITEM = 6,
    BALL_COLLISION = 7,
    PLAYER_HAPPY = 8,
    PLAYER_HURT = 9,
    ENEMY_HURT = 10,
    ENEMY_EVIL_LAUGH = 11,
    ENEMEY_SCARED = 12,
    BOMB_BLAST = 13,
    POWER_MAGNET = 14,
    BACKGROUND_MUSIC_MAIN_MENU = 15,
    BACKGROUND_MUSIC_NARRATIVE = 16,
    BURP = 17,
    POP_IN = 18,
    POP_OUT = 19,
    MINI_EATEN_YUM = 20,
};

}  // namespace game
