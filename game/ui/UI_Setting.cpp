/*
 * Registers the settings panel's three switch references under their field names, so that content
 * can fill them in.
 */
#include "game/ui/UI_Setting.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void UI_Setting::Reflect(engine::TypeBuilder<UI_Setting>& type) {
    type.Field("uIMusicToggle", &UI_Setting::uIMusicToggle)
        .Field("uIVibrationToggle", &UI_Setting::uIVibrationToggle)
        .Field("uISoundToggle", &UI_Setting::uISoundToggle);
}

}  // namespace game
