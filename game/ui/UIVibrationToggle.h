#pragma once

#include "game/ui/SettingsToggle.h"

namespace game {

// The vibration switch: "Recovery.Haptics.Enabled", mirrored as the int "Recovery.Haptics".
// Nothing in the game vibrates; the switch is only stored.
class UIVibrationToggle : public SettingsToggle {
public:
    UIVibrationToggle() : SettingsToggle({"Recovery.Haptics.Enabled", "Recovery.Haptics", false}) {}
    static void Reflect(engine::TypeBuilder<UIVibrationToggle>& type);
};

}  // namespace game
