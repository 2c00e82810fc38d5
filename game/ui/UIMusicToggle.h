#pragma once

#include "game/ui/SettingsToggle.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The music switch: "Recovery.Music.Enabled", mirrored as the float "Recovery.Music".
class UIMusicToggle : public SettingsToggle {
public:
    engine::Ref<engine::Button> musicBtn;
    engine::Ref<engine::Image> musicImage;
    static void Reflect(engine::TypeBuilder<UIMusicToggle>& type);

protected:
    Keys keys() const override { return {"Recovery.Music.Enabled", "Recovery.Music", true}; }
    engine::Button* button() const override { return musicBtn.get(); }
    engine::Image* image() const override { return musicImage.get(); }
};

}  // namespace game
