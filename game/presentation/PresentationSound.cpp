/*
 * Maps each character cue to a sound type and hands it to the sound service, after telling an
 * optional listener.
 */
#include "game/presentation/PresentationSound.h"

#include <utility>

#include "game/audio/SoundManager.h"

namespace game {

namespace {

PresentationSound::Listener& TheListener() {
    static PresentationSound::Listener listener;
    return listener;
}

}  // namespace

void PresentationSound::Play(Cue cue, float volume) {
    // Called ahead of the service check, so a cue is reported even when there is no service to
    // play it.
    if (TheListener()) TheListener()(cue, volume);
    Service::SoundManager* sounds = Service::SoundManager::Instance();
    if (sounds == nullptr) return;
    SoundType type = SoundType::EATEN;
    if (cue == Cue::PlayerHappy) type = SoundType::PLAYER_HAPPY;
    if (cue == Cue::EnemyScared) type = SoundType::ENEMEY_SCARED;
    sounds->PlaySound(type, volume, 0.0f, false);
}

void PresentationSound::SetListenerForTesting(Listener listener) {
    TheListener() = std::move(listener);
}

}  // namespace game
