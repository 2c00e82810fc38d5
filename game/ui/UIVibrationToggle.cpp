/*
 * Registers the vibration switch's button and icon as "vibrationButton" and "vibrationImage",
 * along with the Toggle and Refresh methods that buttons can call.
 */
#include "game/ui/UIVibrationToggle.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void UIVibrationToggle::Reflect(engine::TypeBuilder<UIVibrationToggle>& type) {
    type.Field("vibrationButton", &UIVibrationToggle::vibrationButton)
        .Field("vibrationImage", &UIVibrationToggle::vibrationImage)
        .Method("Toggle", &UIVibrationToggle::Toggle)
        .Method("Refresh", &UIVibrationToggle::Refresh);
}

}  // namespace game
