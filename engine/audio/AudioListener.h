#pragma once

namespace engine {

// The listener: the one volume over everything the mixer plays. All sound is heard flat
// (no position), so the listener has no place in the scene.
class AudioListener {
public:
    AudioListener() = delete;
    // 0..1; 1 at start.
    static float volume() { return volume_; }
    // Clamped to 0..1; takes effect on the next mixed buffer.
    static void SetVolume(float volume);

private:
    static float volume_;
};

}  // namespace engine
