#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// A data holder on templates: a reference to an audio source, and no behaviour.
class SoundIndivisualControl : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audio;

    static void Reflect(engine::TypeBuilder<SoundIndivisualControl>& type);
};

}  // namespace game
