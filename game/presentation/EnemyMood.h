#pragma once

#include <cstdint>

#include "engine/core/Ref.h"

namespace engine {
class Texture;
}

namespace game {

enum class EnemyMood : std::int32_t { None = 0, IdleMood = 1, EvilHappy = 2, ScaryMood = 3 };

// The mood face sprite of one mood.
struct MoodData {
    engine::Ref<engine::Texture> moodSprite;
    EnemyMood enemyMood = EnemyMood::None;
};

}  // namespace game
