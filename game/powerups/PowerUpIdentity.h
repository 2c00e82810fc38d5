#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/powerups/PowerUpType.h"

namespace engine {
template <class T>
class TypeBuilder;
class Button;
class Text;
}  // namespace engine

namespace game {

// One booster button of the power-up bar, as the bar's content sets it up.
struct PowerUpIdentity {
    PowerUpType type = PowerUpType::Shield;
    // Shown while the booster is locked.
    engine::Ref<engine::GameObject> lockIcon;
    // Shown while the booster is unlocked and none is owned: a press asks for an advert.
    engine::Ref<engine::GameObject> adIcon;
    engine::Ref<engine::Button> btn;
    // The 0-based level index from which the booster is unlocked.
    int levelIndex = 0;
    // Shows the owned count.
    engine::Ref<engine::Text> typeCount;

    static void Reflect(engine::TypeBuilder<PowerUpIdentity>& t);
};

}  // namespace game
