/*
 * Plays the game's music, effects and sand noise through three audio sources, with clips looked up
 * by identifier in a sound table. Awake keeps one instance and prepares the sources; the play
 * methods choose a clip and start it. The music and effects switches live in the preferences, and
 * Update copies them each frame into the two flags and the sources' mute state. Sand noise runs on
 * a deadline that callers keep pushing forward and Update enforces.
 */
#include "game/audio/SoundManager.h"

#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"

namespace game::Service {

namespace {

// Seconds the sand loop keeps playing after the last request for it.
constexpr float kSandLinger = 0.12f;
constexpr float kMusicVolume = 0.22f;
constexpr float kSandVolume = 0.25f;
constexpr float kSourceDefaultVolume = 0.65f;

// Read every frame: kept as strings once, so that reading them allocates nothing.
const std::string& MusicKey() {
    static const std::string key = "Recovery.Music.Enabled";
    return key;
}
const std::string& SfxKey() {
    static const std::string key = "Recovery.SFX.Enabled";
    return key;
}

}  // namespace

engine::Ref<SoundManager> SoundManager::instance_;

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& type) {
    type.Field("soundsData", &SoundManager::soundsData)
        .Field("m_MusicAudioSource", &SoundManager::m_MusicAudioSource)
        .Field("m_SFXAudioSource", &SoundManager::m_SFXAudioSource)
        .Field("m_SFXSandAudioSource", &SoundManager::m_SFXSandAudioSource);
}

// Returns a clip from the first row that matches type and has clips; later rows for the same type
// are not reached. A negative index picks at random, and one past the end is clamped: with three
// clips, index 5 gives the last, index 2. The result is null without a table or a usable row, and
// can be null if the chosen reference is empty.
engine::AudioClip* SoundManager::Clip(SoundType type, int index) const {
    const SoundTable* table = soundsData.get();
    if (table == nullptr) return nullptr;
    for (const SoundClips& row : table->audioList) {
        if (row.soundName != type || row.audioClip.empty()) continue;
        const int n = static_cast<int>(row.audioClip.size());
        const int pick = index < 0 ? engine::Random::Range(0, n) : (index < n ? index : n - 1);
        return row.audioClip[static_cast<std::size_t>(pick)].get();
    }
    return nullptr;
}

void SoundManager::PlayBGSound(SoundType type) {
    engine::AudioClip* clip = Clip(type, -1);
    if (clip == nullptr) return;
    // Recorded only once a clip is found, but even when there is no music source to play it.
    background = type;
    engine::AudioSource* music = m_MusicAudioSource.get();
    if (music == nullptr) return;
    // Asking again for the track that is already playing must not restart it from the beginning.
    if (music->clip() == clip && music->isPlaying()) return;
    music->SetClip(clip);
    music->Play();
}

void SoundManager::PlayBackgroundMusic(engine::AudioSource* source, SoundType name) {
    (void)source;
    // The given source is ignored: music plays on the manager's own source.
    PlayBGSound(name);
}

void SoundManager::PlayOrStopMusic(bool value, SoundType type) {
    if (value) {
        PlayBGSound(type);
    } else if (engine::AudioSource* music = m_MusicAudioSource.get()) {
        music->Stop();
    }
}

void SoundManager::PlaySound(SoundType name, float volume, float delay, bool loop) {
    // The arguments change order here. Passing false for the sequence makes the index 0
    // irrelevant, so the clip is random.
    PlaySound(m_SFXAudioSource.get(), name, delay, false, 0, loop, volume);
}

void SoundManager::PlaySound(engine::AudioSource* source, SoundType name, float delay,
                             bool isSequence, int seqenceID, bool loop) {
    PlaySound(source, name, delay, isSequence, seqenceID, loop, kSourceDefaultVolume);
}

void SoundManager::PlaySound(engine::AudioSource* source, SoundType name, float delay,
                             bool sequence, int index, bool loop, float volume) {
    // The clip is chosen and the switch checked now, before any delay, so turning effects off
    // during the wait does not cancel the sound.
    engine::AudioClip* clip = Clip(name, sequence ? index : -1);
    if (clip == nullptr || engine::Prefs::GetInt(SfxKey(), 1) == 0) return;
    if (source == nullptr) source = m_SFXAudioSource.get();
    StartRoutine(PlayRoutine(source, clip, delay, loop, volume));
}

// Takes its references by value because a coroutine outlives the call that started it, and
// reference parameters could dangle across the wait.
engine::Routine SoundManager::PlayRoutine(engine::Ref<engine::AudioSource> source,
                                          engine::Ref<engine::AudioClip> clip, float delay,
                                          bool loop, float volume) {
    if (delay > 0.0f) co_await engine::WaitSeconds(delay);
    // Looked up after the wait, since the source may have gone in the meantime.
    engine::AudioSource* s = source.get();
    if (s == nullptr) co_return;
    // A loop takes over the source's clip, loop flag and volume; a one-shot leaves those settings
    // alone.
    if (loop) {
        s->SetClip(clip.get());
        s->SetLoop(true);
        s->SetVolume(volume);
        s->Play();
    } else {
        s->PlayOneShot(clip.get(), volume);
    }
}

void SoundManager::PlaySound(engine::AudioClip* clip, float volume) {
    if (clip == nullptr || engine::Prefs::GetInt(SfxKey(), 1) != 1) return;
    if (engine::AudioSource* sfx = m_SFXAudioSource.get()) sfx->PlayOneShot(clip, volume);
}

void SoundManager::PlaySound(engine::AudioSource* source) {
    if (source == nullptr || source->clip() == nullptr || !isSoundOn) return;
    source->Play();
}

void SoundManager::ChangePitch(engine::AudioSource* source, float pitch, float duration) {
    (void)duration;
    if (source != nullptr) source->SetPitch(pitch);
}

void SoundManager::PlaySoundSandOnly() {
    // Extended before the early return, so repeated calls keep a running loop alive. A call at
    // 10.00 sets 10.12; with no further call, Update stops the sound in the first frame after
    // that. Unscaled time keeps this independent of the game's time scale.
    sandUntil = engine::Time::unscaledTime() + kSandLinger;
    engine::AudioSource* sand = m_SFXSandAudioSource.get();
    if (sand == nullptr || sand->isPlaying()) return;
    engine::AudioClip* clip = Clip(SoundType::SAND_SOUND, -1);
    sand->SetClip(clip);
    if (clip != nullptr) sand->Play();
}

void SoundManager::StopSandAudio() {
    if (engine::AudioSource* sand = m_SFXSandAudioSource.get()) sand->Stop();
}

void SoundManager::SetSound(bool value) {
    isSoundOn = value;
    // Stored because Update reloads the flag from the preferences; the member alone would be
    // overwritten on the next frame.
    engine::Prefs::SetInt(SfxKey(), value ? 1 : 0);
}

void SoundManager::ToggleMusic() {
    isMusicOn = !isMusicOn;
    engine::Prefs::SetInt(MusicKey(), isMusicOn ? 1 : 0);
}

// Requests audio data for the table's clips ahead of play, skipping empty references and clips
// already loaded.
void SoundManager::WarmGameplayAudio() {
    const SoundTable* table = soundsData.get();
    if (table == nullptr) return;
    for (const SoundClips& row : table->audioList) {
        for (const engine::Ref<engine::AudioClip>& ref : row.audioClip) {
            engine::AudioClip* clip = ref.get();
            if (clip != nullptr && clip->loadState() != engine::AudioDataLoadState::Loaded) {
                clip->LoadAudioData();
            }
        }
    }
}

void SoundManager::Awake() {
    if (SoundManager* current = instance_.get(); current != nullptr && current != this) {
        // A second manager removes its whole object and returns before it touches the instance or
        // any source.
        engine::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    // Only a root object can persist; a service placed deeper lives with its scene.
    if (transform().parent() == nullptr) engine::DontDestroyOnLoad(gameObject());

    engine::Ref<engine::AudioSource>* sources[] = {&m_MusicAudioSource, &m_SFXAudioSource,
                                                   &m_SFXSandAudioSource};
    for (engine::Ref<engine::AudioSource>* s : sources) {
        // Missing sources are added, so the setup below can use all three without null checks.
        if (s->get() == nullptr) *s = gameObject().AddComponent<engine::AudioSource>();
    }
    for (engine::Ref<engine::AudioSource>* s : sources) {
        engine::AudioSource* source = s->get();
        source->SetPlayOnAwake(false);
        source->Stop();
    }
    m_MusicAudioSource->SetLoop(true);
    m_MusicAudioSource->SetVolume(kMusicVolume);
    m_SFXSandAudioSource->SetLoop(true);
    m_SFXSandAudioSource->SetVolume(kSandVolume);
}

void SoundManager::Update() {
    isMusicOn = engine::Prefs::GetInt(MusicKey(), 1) == 1;
    isSoundOn = engine::Prefs::GetInt(SfxKey(), 1) == 1;
    // Muting leaves the track running, so music switched back on continues instead of starting
    // over.
    if (engine::AudioSource* music = m_MusicAudioSource.get()) music->SetMute(!isMusicOn);
    if (engine::AudioSource* sfx = m_SFXAudioSource.get()) sfx->SetMute(!isSoundOn);
    engine::AudioSource* sand = m_SFXSandAudioSource.get();
    if (sand == nullptr) return;
    sand->SetMute(!isSoundOn);
    if (sand->isPlaying() && engine::Time::unscaledTime() > sandUntil) sand->Stop();
}

void SoundManager::OnDestroy() {
    // A duplicate destroyed by Awake also arrives here and must not clear the surviving instance.
    if (instance_.get() == this) instance_.Reset();
}

}  // namespace game::Service
