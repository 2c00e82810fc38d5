#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/powerups/PowerUpType.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The picture of one booster and the interface element it flies to.
struct RewardVisualsHolder {
    PowerUpType powerUpTypes = PowerUpType::Shield;
    engine::Ref<engine::RectTransform> powerUpEndTransform;
    engine::Ref<engine::Texture> rewardSprite;

    static void Reflect(engine::TypeBuilder<RewardVisualsHolder>& t);
};

// Flies a reward picture to the interface element of its booster in half a second of real
// time, then hides it. Driven by ShowVisualsAnimation from editor-bound controls; the flight is
// a routine resumed once per frame.
class RewardPopUpVisual : public engine::Behaviour {
public:
    // The picture that flies; none: a flight ends at once.
    engine::Ref<engine::Image> rewardImage;
    std::vector<RewardVisualsHolder> rewardVisuals;

    // Shows the picture of type (the last matching entry's sprite) and flies it to the type's
    // end element, calling endEvent (when given) once it has landed and hidden. A flight in
    // progress stops and never calls its end event; without an image endEvent runs at once.
    void ShowVisualsAnimation(PowerUpType type, std::function<void()> endEvent);
    // The end element of the first entry for upType, or null.
    engine::RectTransform* ReturnDedicatedTransform(PowerUpType upType) const;
    // The flight: from where the picture stands towards target's centre (a null target leaves
    // it in place) over 0.5 s of unscaled time, then the picture hides and completed runs.
    engine::Routine Animate(engine::Ref<engine::RectTransform> target,
                            std::function<void()> completed);

    // A flight is in progress.
    bool running() const { return static_cast<bool>(running_); }

    static void Reflect(engine::TypeBuilder<RewardPopUpVisual>& t);

private:
    engine::RoutineHandle running_;
};

}  // namespace game
