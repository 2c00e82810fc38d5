#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/audio/SoundType.h"

namespace game {

// One row of the sound table: an identifier and the clips one of which plays for it.
struct SoundClips {
    SoundType soundName = SoundType::SAND_SOUND;
    std::vector<engine::Ref<engine::AudioClip>> audioClip;
};

}  // namespace game
