#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/UIMusicToggle.h"
#include "game/ui/UISoundToggle.h"
#include "game/ui/UIVibrationToggle.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Groups the three switches of a settings panel; no behaviour of its own.
class UI_Setting : public engine::Behaviour {
public:
    engine::Ref<UIMusicToggle> uIMusicToggle;
    engine::Ref<UIVibrationToggle> uIVibrationToggle;
    engine::Ref<UISoundToggle> uISoundToggle;
    static void Reflect(engine::TypeBuilder<UI_Setting>& type);
};

}  // namespace game
