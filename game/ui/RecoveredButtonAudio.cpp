/*
 * Turns a pointer click into one sound, staying silent when the object has no button, the button
 * is not interactable or no sound manager exists.
 */
#include "game/ui/RecoveredButtonAudio.h"

#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"

namespace game {

void RecoveredButtonAudio::OnPointerClick(const engine::PointerEventData&) {
    const auto* button = GetComponent<engine::Button>();
    if (button == nullptr || !button->IsInteractable()) return;
    Service::SoundManager* sound = Service::SoundManager::Instance();
    if (sound == nullptr) return;
    sound->PlaySound(SoundType::BUTTON_CLICK, 0.65f, 0.0f, false);
}

}  // namespace game
