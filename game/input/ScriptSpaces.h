#pragma once

#include "engine/core/Vector2.h"

namespace game {

// The input-script spaces of level design, registered with the engine's script player:
//   "sand"   x and y in world metres: the point of the level's sand surface at that world x, y
//            (where a stroke digs, whatever the depth of what lies behind it);
//   "level"  the same, measured from the current level's root (its position and rotation).
// Both are turned into the pixel of the main camera that projects onto that point, as events
// play, so they hold at any window size.
class ScriptSpaces {
public:
    // Makes input scripts accept "space": "sand" and "space": "level"; safe to call again.
    static void Register();

    // The pixel that projects onto the sand at world x, y; false with no main camera, no level
    // with an active sand plane, or a plane seen edge-on.
    static bool SandPixel(engine::Vector2 world, engine::Vector2& pixel);
    // The same for x, y in the current level root's frame.
    static bool LevelPixel(engine::Vector2 local, engine::Vector2& pixel);
};

}  // namespace game
