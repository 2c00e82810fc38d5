#pragma once

#include "game/ui/SettingsToggle.h"

namespace game {

// The music switch: "Recovery.Music.Enabled", mirrored as the float "Recovery.Music".
class UIMusicToggle : public SettingsToggle {
public:
    UIMusicToggle() : SettingsToggle({"Recovery.Music.Enabled", "Recovery.Music", true}) {}
    static void Reflect(engine::TypeBuilder<UIMusicToggle>& type);
};

}  // namespace game
