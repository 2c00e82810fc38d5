#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioMixer;
template <class T>
class TypeBuilder;

// Plays clips through the mixer: one main clip (Play, Stop, Pause, looping) and any number
// of one-shots over it (PlayOneShot). Volume, pitch and mute apply to both at once; changes
// reach the mixer at its next buffer. A source that is not active and enabled does not
// start anything; disabling or destroying it stops what it plays. All sound is flat stereo.
class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    ~AudioSource() override;

    AudioClip* clip() const { return clip_.get(); }
    // Changing the clip does not stop what plays; the next Play uses the new one.
    void SetClip(AudioClip* clip) { clip_ = clip; }
    // 0..1 (clamped where it is used).
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // Playback rate factor: 2 plays an octave up, twice as fast; clamped to 0..3 where used.
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    // Takes effect on the main clip at once, also while it plays.
    void SetLoop(bool loop);
    // A muted source goes on playing, silently.
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    // Whether the clip starts when the source becomes active and enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts the clip from its beginning, replacing what the main clip played. Nothing
    // without a clip, with a clip that cannot load, or while inactive or disabled.
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // Holds the main clip where it is; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Plays clip once at volumeScale (0..1) times the source's volume, over what plays.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    // Whether the main clip is playing (not paused, not stopped, not past its end).
    bool isPlaying() const;
    // Seconds into the main clip; 0 when it is not playing or paused.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioSource>& type);

private:
    // The mixer slot of this source in the current run's mixer; -1 without one.
    int Slot();
    void SendParams();
    // Whether the slot belongs to the mixer of the running module.
    bool Live() const;
    bool Loaded(AudioClip* c) const;

    Ref<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;

    AudioMixer* mixer_ = nullptr;
    std::uint64_t mixerId_ = 0;
    int slot_ = -1;
    std::uint32_t generation_ = 0;
    mutable bool playing_ = false;
    bool paused_ = false;
};

}  // namespace engine
