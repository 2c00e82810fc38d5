#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The three settings switches (music, sound effects, vibration): a button that flips one stored
// switch (an int, 1 on), an icon that is white when on and grey when off, a mirror key written
// on every refresh, and the audio switches re-applied to every source. Refreshes whenever
// enabled. Each switch is its own component type that names its keys and registers the button
// and icon under its own field names (ReflectSwitch).
class SettingsToggle : public engine::Behaviour {
public:
    // Each switch type registers these under its own field names.
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> icon;

    // Reads the switch (default 1), stores 1 unless it read 1, else 0; then Refresh.
    void Toggle();
    void Refresh();

    void Awake() override;
    void OnEnable() override;

protected:
    struct Keys {
        const char* switchKey;
        const char* mirrorKey;
        // The mirror is a float 1.0 / 0.0 (music, sound) or an int 1 / 0 (vibration).
        bool mirrorIsFloat;
    };
    explicit SettingsToggle(Keys keys) : keys_(keys) {}

    // Registers a switch type's button and icon fields and its click methods.
    template <class T>
    static void ReflectSwitch(engine::TypeBuilder<T>& type, const char* buttonField,
                              const char* iconField);

private:
    Keys keys_;
};

}  // namespace game
