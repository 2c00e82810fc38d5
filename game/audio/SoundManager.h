#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/audio/SoundTable.h"
#include "game/audio/SoundType.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game::Service {

// The game's one sound service, kept across scene loads: three sources of its own (music,
// one-shot effects, the digging loop) and a sound table of clips by identifier. Awake makes
// it the instance (or destroys a later one); Update follows the stored music and sound
// switches and ends the digging loop once its deadline has passed.
class SoundManager : public engine::Behaviour {
public:
    // The sound table; null leaves every play request without effect.
    engine::Ref<SoundTable> soundsData;
    engine::Ref<engine::AudioSource> m_MusicAudioSource;
    engine::Ref<engine::AudioSource> m_SFXAudioSource;
    engine::Ref<engine::AudioSource> m_SFXSandAudioSource;
    // The switches as last read from the preferences.
    bool isMusicOn = true;
    bool isSoundOn = true;
    // The music identifier requested last.
    SoundType background = SoundType::SAND_SOUND;
    // Unscaled time in seconds after which the digging loop stops; 0 at creation.
    float sandUntil = 0.0f;

    // The live service, or null.
    static SoundManager* Instance() { return instance_.get(); }
    static void SetInstance(SoundManager* service) { instance_ = service; }

    // A clip of the first row of type that has clips: a random one when index < 0, else the
    // index-th (the last one when index is past the end). Null without a table or a match.
    engine::AudioClip* Clip(SoundType type, int index) const;

    // Music: plays a random clip of type on the music source from its start, unless that
    // source already plays exactly that clip. Nothing when type has no clip.
    void PlayBGSound(SoundType type);
    void CheckBackgroundMusic(SoundType type) { PlayBGSound(type); }
    // The source is ignored: music always plays on the music source.
    void PlayBackgroundMusic(engine::AudioSource* source, SoundType name);
    // PlayBGSound(type) when value, else stops the music.
    void PlayOrStopMusic(bool value, SoundType type);

    // The common effect call: a random clip of name at volume (0..1) after delay seconds of
    // scaled time, once over what plays, or looping on the effects source when loop.
    void PlaySound(SoundType name, float volume, float delay, bool loop);
    // The same on source (the effects source when null), at volume 0.65.
    void PlaySound(engine::AudioSource* source, SoundType name, float delay, bool isSequence,
                   int seqenceID, bool loop);
    // The full form: with sequence the index-th clip of name, else a random one. Nothing when
    // there is no clip or the sound-effects switch is off.
    void PlaySound(engine::AudioSource* source, SoundType name, float delay, bool sequence,
                   int index, bool loop, float volume);
    // Plays clip once on the effects source at volume when the sound-effects switch is on.
    void PlaySound(engine::AudioClip* clip, float volume);
    // Plays source's own clip when the sound switch (as last read) is on.
    void PlaySound(engine::AudioSource* source);
    // Sets the pitch at once; duration is ignored.
    void ChangePitch(engine::AudioSource* source, float pitch, float duration);

    // Keeps the digging loop going until 0.12 s of unscaled time from now; called on every
    // dig. Starts it (a random SAND_SOUND clip) when it is not playing.
    void PlaySoundSandOnly();
    void StopSandAudio();

    // The sound-effects switch: stores "Recovery.SFX.Enabled" as 1 or 0.
    void SetSound(bool value);
    void ToggleSound() { SetSound(!isSoundOn); }
    // Flips the music switch and stores "Recovery.Music.Enabled".
    void ToggleMusic();

    // Asks every clip of the table whose data is not loaded to load it now.
    void WarmGameplayAudio();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<SoundManager>& type);

private:
    engine::Routine PlayRoutine(engine::Ref<engine::AudioSource> source,
                                engine::Ref<engine::AudioClip> clip, float delay, bool loop,
                                float volume);

    static engine::Ref<SoundManager> instance_;
};

}  // namespace game::Service
