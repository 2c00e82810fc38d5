#include "game/ui/SettingsToggle.h"

#include "engine/content/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/RecoveryUI.h"

namespace game {

namespace {

constexpr engine::Color kOn{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kOff{0.45f, 0.45f, 0.45f, 1.0f};

}  // namespace

void SettingsToggle::Toggle() {
    const Keys k = keys();
    const int v = engine::Prefs::GetInt(k.switchKey, 1);
    engine::Prefs::SetInt(k.switchKey, v != 1 ? 1 : 0);
    Refresh();
}

void SettingsToggle::Refresh() {
    const Keys k = keys();
    const bool on = engine::Prefs::GetInt(k.switchKey, 1) == 1;
    if (engine::Image* i = image()) i->color = on ? kOn : kOff;
    if (k.mirrorIsFloat) {
        engine::Prefs::SetFloat(k.mirrorKey, on ? 1.0f : 0.0f);
    } else {
        engine::Prefs::SetInt(k.mirrorKey, on ? 1 : 0);
    }
    RecoveryUI::ApplyAudioSettings();
}

void SettingsToggle::Awake() {
    engine::Button* b = button();
    if (b == nullptr) return;
    engine::Ref<SettingsToggle> self(this);
    b->onClick.AddListener([self] {
        if (SettingsToggle* t = self.get()) t->Toggle();
    });
}

void SettingsToggle::OnEnable() {
    Refresh();
}

}  // namespace game
