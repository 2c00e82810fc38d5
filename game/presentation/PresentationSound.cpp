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
    if (TheListener()) TheListener()(cue, volume);
    SoundManager* sounds = SoundManager::Instance();
    if (sounds == nullptr) return;
}

void PresentationSound::SetListenerForTesting(Listener listener) {
    TheListener() = std::move(listener);
}

}  // namespace game
