/*
 * Names the component's audio source reference for the type registry, under the string audio.
 */
#include "game/audio/SoundIndivisualControl.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void SoundIndivisualControl::Reflect(engine::TypeBuilder<SoundIndivisualControl>& type) {
    type.Field("audio", &SoundIndivisualControl::audio);
}

}  // namespace game
