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

// The shape the three settings switches share: a button that flips one stored switch (an int,
// 1 on), an icon that is white when on and grey when off, a mirror key written on every
// refresh, and the audio switches re-applied to every source. Refreshes whenever enabled.
class SettingsToggle : public engine::Behaviour {
public:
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
    virtual Keys keys() const = 0;
    virtual engine::Button* button() const = 0;
    virtual engine::Image* image() const = 0;
};

}  // namespace game
