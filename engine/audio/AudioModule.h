#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/EngineModule.h"

namespace engine {

// The audio output of a run: the mixer and the device it plays on. On SDL's device the
// device's callback mixes; on the null device (headless runs, --mute, or when no device
// opens) the module mixes at the end of every frame as much as the game's unscaled clock has
// advanced, so a run mixes the same samples whatever the device, and tests can read them.
class AudioModule : public EngineModule {
public:
    enum class Device { Null, Sdl };

    // Adds the audio module to the engine (once per run): the null device when silent, else
    // SDL's default output, falling back to the null device with one line on stderr when
    // none opens.
    static AudioModule& Install(bool silent);
    // The module of this run, or null before Install and after the engine shut down.
    static AudioModule* Current() { return current_; }
    // Hands decoded data back for freeing once the mixer no longer plays it. Without a
    // module it is freed at once.
    static void Retire(std::shared_ptr<const AudioSamples> data);

    explicit AudioModule(Device device);
    ~AudioModule() override;

    Device device() const { return device_; }
    AudioMixer& mixer() { return *mixer_; }

    // Null device: from now on every mixed frame is also appended to captured() (interleaved
    // stereo), until StopCapture.
    void StartCapture();
    void StopCapture();
    const std::vector<float>& captured() const { return capture_; }
    // Null device: frames mixed since the module was installed.
    std::int64_t framesMixed() const { return framesMixed_; }
    // Null device: mixes frames now, outside the clock (tests that need an exact count).
    void MixFrames(int frames);

    void EndOfFrame() override;
    void Shutdown() override;

private:
    struct Retired {
        std::shared_ptr<const AudioSamples> data;
        std::uint64_t sequence = 0;  // 0: the forget command is not sent yet
    };
    void FreeRetired();
    bool OpenSdl();
    void CloseSdl();

    static AudioModule* current_;
    Device device_;
    std::unique_ptr<AudioMixer> mixer_;
    std::uint32_t sdlDevice_ = 0;
    double startTime_ = 0;
    std::int64_t framesMixed_ = 0;
    std::vector<float> buffer_;
    std::vector<float> capture_;
    bool capturing_ = false;
    std::vector<Retired> retired_;
};

}  // namespace engine
