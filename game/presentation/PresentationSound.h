#pragma once

#include <functional>

namespace game {

// The sounds the characters make, played through the sound service when there is one.
class PresentationSound {
public:
    enum class Cue { Eaten, PlayerHappy, EnemyScared };

    // Plays a cue once at volume (0..1), no delay, not looping; nothing without a sound service.
    static void Play(Cue cue, float volume);

    // Tests: sees every cue asked for, whether or not a service plays it (empty: none).
    using Listener = std::function<void(Cue, float)>;
    static void SetListenerForTesting(Listener listener);
};

}  // namespace game
