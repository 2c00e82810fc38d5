/*
 * Keeps a source's settings and play state on the game thread and mirrors them to a mixer slot.
 * The slot is acquired on first use and again when a new run brings another mixer; until then,
 * changes are only stored. Play takes a new generation, and isPlaying and time use it to ask the
 * mixer about that play.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioModule.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("pitch", &AudioSource::pitch_)
        .Field("loop", &AudioSource::loop_)
        .Field("mute", &AudioSource::mute_)
        .Field("playOnAwake", &AudioSource::playOnAwake_);
}

AudioSource::~AudioSource() {
    if (Live()) mixer_->ReleaseSource(slot_);
}

// Compares stored ids and does not dereference mixer_, which may dangle once its run is over.
// Other methods check this before using the pointer.
bool AudioSource::Live() const {
    AudioModule* module = AudioModule::Current();
    return module != nullptr && mixer_ != nullptr && mixerId_ == module->mixer().id() && slot_ >= 0;
}

int AudioSource::Slot() {
    AudioModule* module = AudioModule::Current();
    if (module == nullptr) return -1;
    if (mixer_ == nullptr || mixerId_ != module->mixer().id()) {
        // A new run's mixer: the old slot belonged to the one before.
        mixer_ = &module->mixer();
        mixerId_ = mixer_->id();
        slot_ = mixer_->AcquireSource();
        // Sends settings made before the slot existed. If no slot was free, slot_ is -1, nothing
        // is sent, and this mixer is not asked again.
        SendParams();
    }
    return slot_;
}

void AudioSource::SendParams() {
    if (Live()) mixer_->SetParams(slot_, volume_, pitch_, mute_);
}

void AudioSource::SetVolume(float volume) {
    if (volume == volume_) return;
    volume_ = volume;
    SendParams();
}

void AudioSource::SetPitch(float pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    SendParams();
}

void AudioSource::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    SendParams();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    // Loop is not part of SetParams; a source without a slot passes it along with its next Play.
    if (Live()) mixer_->SetLoop(slot_, loop_);
}

bool AudioSource::Loaded(AudioClip* c) const {
    return c != nullptr && c->LoadAudioData() && c->sampleData() != nullptr;
}

void AudioSource::Play() {
    AudioClip* c = clip_.get();
    if (!isActiveAndEnabled() || !Loaded(c)) return;
    const int slot = Slot();
    if (slot < 0) return;
    generation_ = mixer_->NextGeneration();
    mixer_->Play(slot, generation_, c->DataForMixer(), loop_);
    playing_ = true;
    // Matches the mixer, which clears the slot's pause when it applies a Play.
    paused_ = false;
}

void AudioSource::Stop() {
    if (Live()) mixer_->Stop(slot_);
    playing_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    // A true result also means the slot is live, so mixer_ can be used directly.
    if (!isPlaying()) return;
    mixer_->Pause(slot_, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_ || Slot() < 0) return;
    mixer_->Pause(slot_, false);
    paused_ = false;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!isActiveAndEnabled() || !Loaded(c)) return;
    const int slot = Slot();
    if (slot < 0) return;
    mixer_->PlayOneShot(slot, c->DataForMixer(), volumeScale);
}

// The mixer sends no notice when a clip ends, so the end is noticed here on request and remembered
// in the mutable playing_.
bool AudioSource::isPlaying() const {
    if (!playing_ || paused_) return false;
    if (!Live() || mixer_->MainEnded(slot_, generation_)) {
        playing_ = false;
        return false;
    }
    return true;
}

float AudioSource::time() const {
    if (!playing_ || !Live()) return 0.0f;
    // isPlaying is false while paused, so a paused source skips it and still reports its position.
    if (!paused_ && !isPlaying()) return 0.0f;
    const double frames = mixer_->MainPosition(slot_, generation_);
    // The mixer gives -1 before the play has started, which reads as 0; 72000 frames give 1.5
    // seconds.
    return frames > 0 ? static_cast<float>(frames / AudioSamples::kFrequency) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_.get() != nullptr) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
