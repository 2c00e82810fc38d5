#pragma once

#include <cstdint>

namespace game {

// The kind of a level's start shape: nothing, a round hole at each point, or a trench from
// point to point.
enum class ShapeType : std::int32_t { None = 0, Circle = 1, Line = 2 };

}  // namespace game
