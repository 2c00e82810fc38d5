#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// The game's one sound service, kept across scene loads. So far a shell: it keeps its static
// instance and the deadline of the digging loop; clips, sources and switches come with audio.
class SoundManager : public engine::Behaviour {
public:
    // Unscaled time in seconds after which the digging loop stops; 0 at creation.
    float sandUntil = 0.0f;

    // The live service, or null.
    static SoundManager* Instance() { return instance_.get(); }

    // Keeps the digging sound going until 0.12 s of unscaled time from now; called on every dig.
    void PlaySoundSandOnly();

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<SoundManager> instance_;
};

}  // namespace game
