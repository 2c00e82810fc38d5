#pragma once

#include "game/ui/SettingsToggle.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The vibration switch: "Recovery.Haptics.Enabled", mirrored as the int "Recovery.Haptics".
// Nothing in the game vibrates; the switch is only stored.
class UIVibrationToggle : public SettingsToggle {
public:
    engine::Ref<engine::Button> vibrationButton;
    engine::Ref<engine::Image> vibrationImage;
    static void Reflect(engine::TypeBuilder<UIVibrationToggle>& type);

protected:
    Keys keys() const override { return {"Recovery.Haptics.Enabled", "Recovery.Haptics", false}; }
    engine::Button* button() const override { return vibrationButton.get(); }
    engine::Image* image() const override { return vibrationImage.get(); }
};

}  // namespace game
