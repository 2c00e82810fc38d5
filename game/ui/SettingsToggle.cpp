/*
 * Flips a stored on/off preference and pushes the result outward to the icon's tint, a mirror
 * preference and the audio sources. A click runs Toggle, which writes the switch and then calls
 * Refresh; enabling the component calls Refresh alone. Both paths therefore derive what is shown
 * and mirrored from the stored switch, never from a cached copy.
 */
#include "game/ui/SettingsToggle.h"

#include "engine/content/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/RecoveryUI.h"
#include "game/ui/UIMusicToggle.h"
#include "game/ui/UISoundToggle.h"
#include "game/ui/UIVibrationToggle.h"

namespace game {

namespace {

constexpr engine::Color kOn{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kOff{0.45f, 0.45f, 0.45f, 1.0f};

}  // namespace

void SettingsToggle::Toggle() {
    const Keys& k = keys_;
    // A missing key reads as on, so the first click stores 0. Refresh likewise treats only 1 as
    // on: a stored 2 shows grey, and the next click makes it 1.
    const int v = engine::Prefs::GetInt(k.switchKey, 1);
    engine::Prefs::SetInt(k.switchKey, v != 1 ? 1 : 0);
    Refresh();
}

void SettingsToggle::Refresh() {
    const Keys& k = keys_;
    const bool on = engine::Prefs::GetInt(k.switchKey, 1) == 1;
    if (engine::Image* i = icon.get()) i->color = on ? kOn : kOff;
    if (k.mirrorIsFloat) {
        engine::Prefs::SetFloat(k.mirrorKey, on ? 1.0f : 0.0f);
    } else {
        engine::Prefs::SetInt(k.mirrorKey, on ? 1 : 0);
    }
    // Comes after Toggle has stored the switch, because the muting depends on the stored values.
    RecoveryUI::ApplyAudioSettings();
}

void SettingsToggle::Awake() {
    engine::Button* b = button.get();
    if (b == nullptr) return;
    // The listener keeps a Ref and resolves it at click time, so a click does nothing once the
    // component no longer resolves.
    engine::Ref<SettingsToggle> self(this);
    b->onClick.AddListener([self] {
        if (SettingsToggle* t = self.get()) t->Toggle();
    });
}

void SettingsToggle::OnEnable() {
    Refresh();
}

template <class T>
void SettingsToggle::ReflectSwitch(engine::TypeBuilder<T>& type, const char* buttonField,
                                   const char* iconField) {
    type.Field(buttonField, &T::button)
        .Field(iconField, &T::icon)
        .Method("Toggle", &T::Toggle)
        .Method("Refresh", &T::Refresh);
}

void UIMusicToggle::Reflect(engine::TypeBuilder<UIMusicToggle>& type) {
    ReflectSwitch(type, "musicBtn", "musicImage");
}

void UISoundToggle::Reflect(engine::TypeBuilder<UISoundToggle>& type) {
    ReflectSwitch(type, "soundButton", "soundImage");
}

void UIVibrationToggle::Reflect(engine::TypeBuilder<UIVibrationToggle>& type) {
    ReflectSwitch(type, "vibrationButton", "vibrationImage");
}

}  // namespace game
