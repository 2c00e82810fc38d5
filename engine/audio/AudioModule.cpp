/*
 * Connects the mixer to an output and decides when clip data can be freed. With SDL the device's
 * thread calls Mix through Callback; with the null device EndOfFrame works out how many frames the
 * clock is behind and calls Mix itself. Either way EndOfFrame then releases retired data whose
 * Forget has been processed. Shutdown closes the device first, because its callback uses the mixer
 * and the clips.
 */
#include "engine/audio/AudioModule.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Frames per device callback: 10 ms at the mixer's rate.
constexpr int kDeviceFrames = AudioSamples::kFrequency / 100;
// The null device mixes at most this much per frame; a longer stall is skipped, not caught up.
constexpr int kMaxFramesPerFrame = AudioSamples::kFrequency / 4;

// SDL gives the length in bytes: 3840 bytes at 8 per stereo frame are 480 frames.
void Callback(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream),
               length / static_cast<int>(sizeof(float) * AudioMixer::kChannels));
}

}  // namespace

AudioModule* AudioModule::current_ = nullptr;

AudioModule& AudioModule::Install(bool silent) {
    // A second call returns the existing module and ignores silent.
    if (AudioModule* existing = Engine::GetModule<AudioModule>()) return *existing;
    auto module = std::make_unique<AudioModule>(silent ? Device::Null : Device::Sdl);
    if (module->device_ == Device::Sdl && !module->OpenSdl()) {
        std::fprintf(stderr, "audio: no sound device could be opened (%s); playing silently\n",
                     SDL_GetError());
        module->device_ = Device::Null;
    }
    return static_cast<AudioModule&>(Engine::AddModule(std::move(module)));
}

AudioModule::AudioModule(Device device) : device_(device), mixer_(std::make_unique<AudioMixer>()) {
    current_ = this;
    startTime_ = Time::unscaledTimeAsDouble();
    buffer_.resize(static_cast<std::size_t>(kMaxFramesPerFrame) * AudioMixer::kChannels);
    // Queued before a device is opened, so the first buffer already has the volume set earlier on
    // the listener.
    mixer_->SetMasterVolume(AudioListener::volume());
}

AudioModule::~AudioModule() {
    Shutdown();
}

void AudioModule::Retire(std::shared_ptr<const AudioSamples> data) {
    if (!data) return;
    if (current_ == nullptr) return;  // nothing plays it: freed here
    Retired r;
    // A full queue gives 0 here; FreeRetired then sends the command again. The shared pointer is
    // kept meanwhile, so the voices can still read the data.
    r.sequence = current_->mixer_->Forget(data.get());
    r.data = std::move(data);
    current_->retired_.push_back(std::move(r));
}

bool AudioModule::OpenSdl() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = AudioSamples::kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = static_cast<Uint16>(kDeviceFrames);
    want.callback = &Callback;
    want.userdata = mixer_.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware takes, the mixer keeps its format.
    sdlDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdlDevice_ == 0) {
        // Balances the successful init above. As sdlDevice_ is 0, CloseSdl will not do it a second
        // time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; callbacks start here.
    SDL_PauseAudioDevice(sdlDevice_, 0);
    return true;
}

void AudioModule::CloseSdl() {
    // A zero id means no open device, which makes repeated calls harmless.
    if (sdlDevice_ == 0) return;
    SDL_CloseAudioDevice(sdlDevice_);
    sdlDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioModule::StartCapture() {
    capturing_ = true;
}

void AudioModule::StopCapture() {
    capturing_ = false;
}

void AudioModule::MixFrames(int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kMaxFramesPerFrame);
        // Only a capture reads the null device's samples; without one the voices just move on.
        mixer_->Mix(capturing_ ? buffer_.data() : nullptr, n);
        if (capturing_) {
            capture_.insert(
                capture_.end(), buffer_.begin(),
                buffer_.begin() + static_cast<std::ptrdiff_t>(n) * AudioMixer::kChannels);
        }
        framesMixed_ += n;
        frames -= n;
    }
}

void AudioModule::EndOfFrame() {
    if (device_ == Device::Null) {
        const double elapsed = Time::unscaledTimeAsDouble() - startTime_;
        // The small addition keeps a product that rounds just below a whole number from losing a
        // frame. Half a second gives 24000 frames due; if none were mixed, 12000 are skipped and
        // 12000 mixed.
        const auto due =
            static_cast<std::int64_t>(std::floor(elapsed * AudioSamples::kFrequency + 1e-6));
        std::int64_t frames = due - framesMixed_;
        if (frames > kMaxFramesPerFrame) {
            // Skip what is beyond one stall's worth: the clock jumped.
            framesMixed_ += frames - kMaxFramesPerFrame;
            frames = kMaxFramesPerFrame;
        }
        // The count can be negative after direct MixFrames calls; nothing is mixed until the clock
        // catches up.
        if (frames > 0) MixFrames(static_cast<int>(frames));
    }
    FreeRetired();
}

void AudioModule::FreeRetired() {
    if (retired_.empty()) return;
    // Read before any resend, so a Forget sent in this pass has a higher number and its data waits
    // for a later frame.
    const std::uint64_t done = mixer_->processedSequence();
    for (Retired& r : retired_) {
        if (r.sequence == 0) r.sequence = mixer_->Forget(r.data.get());
    }
    retired_.erase(
        std::remove_if(retired_.begin(), retired_.end(),
                       [done](const Retired& r) { return r.sequence != 0 && r.sequence <= done; }),
        retired_.end());
}

void AudioModule::Shutdown() {
    // The callback stops before anything it reads goes away.
    CloseSdl();
    // With the callback stopped nothing mixes any more, so sequence numbers need not be checked.
    retired_.clear();
    // Runs from the destructor too, and must not clear the pointer if another module has become
    // current.
    if (current_ == this) current_ = nullptr;
}

}  // namespace engine
