#pragma once

#include "game/ui/SettingsToggle.h"

namespace game {

// The sound-effects switch: "Recovery.SFX.Enabled", mirrored as the float "Recovery.SFX".
class UISoundToggle : public SettingsToggle {
public:
    UISoundToggle() : SettingsToggle({"Recovery.SFX.Enabled", "Recovery.SFX", true}) {}
    static void Reflect(engine::TypeBuilder<UISoundToggle>& type);
};

}  // namespace game
