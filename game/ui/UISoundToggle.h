#pragma once

#include "game/ui/SettingsToggle.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The sound-effects switch: "Recovery.SFX.Enabled", mirrored as the float "Recovery.SFX".
class UISoundToggle : public SettingsToggle {
public:
    engine::Ref<engine::Button> soundButton;
    engine::Ref<engine::Image> soundImage;
    static void Reflect(engine::TypeBuilder<UISoundToggle>& type);

protected:
    Keys keys() const override { return {"Recovery.SFX.Enabled", "Recovery.SFX", true}; }
    engine::Button* button() const override { return soundButton.get(); }
    engine::Image* image() const override { return soundImage.get(); }
};

}  // namespace game
