/*
 * Keeps a clamped volume that outlives audio modules and forwards changes to the current mixer, if
 * any.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioModule.h"

namespace engine {

float AudioListener::volume_ = 1.0f;

void AudioListener::SetVolume(float volume) {
    // NaN fails the first comparison and becomes 0.
    volume_ = volume >= 0.0f ? (volume > 1.0f ? 1.0f : volume) : 0.0f;
    if (AudioModule* m = AudioModule::Current()) m->mixer().SetMasterVolume(volume_);
}

}  // namespace engine
