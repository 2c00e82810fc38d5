#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/AudioSamples.h"
#include "engine/audio/CommandQueue.h"

namespace engine {

// Mixes the voices of every audio source into interleaved stereo float frames at
// AudioSamples::kFrequency. The game thread owns sources and sends commands; Mix runs on the
// audio thread (the device's callback, or the game thread for the null device), applies the
// commands it finds and mixes a fixed pool of voices. Mix never locks, allocates or touches a
// file. Clip data handed to Play stays valid until the command sequence of its Forget has been
// processed (processedSequence()).
class AudioMixer {
public:
    static constexpr int kChannels = 2;
    static constexpr int kMaxSources = 256;
    static constexpr int kMaxVoices = 64;
    // Gain changes (volume, mute, stop) are spread over this many frames, so they do not click.
    static constexpr int kRampFrames = 96;
    // Above this level the output bends smoothly towards 1 instead of clipping.
    static constexpr float kSoftClipKnee = 0.9f;

    AudioMixer();
    // Unique over the program's life: tells a new run's mixer from an old one at the same address.
    std::uint64_t id() const { return id_; }
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // ---- game thread -------------------------------------------------------------------------
    // A free source slot, or -1 when all are taken (the source then stays silent).
    int AcquireSource();
    // Frees a slot and stops every voice it started.
    void ReleaseSource(int slot);
    // A number no earlier play had: names one play of a source's main voice.
    std::uint32_t NextGeneration() { return ++generation_; }
    // Starts the source's main voice on clip from its first frame, replacing the one it had.
    void Play(int slot, std::uint32_t generation, const AudioSamples* clip, bool loop);
    // Starts a voice that plays clip once at volumeScale over whatever the source plays; it
    // follows the source's volume, pitch and mute. Dropped when every voice is busy.
    void PlayOneShot(int slot, const AudioSamples* clip, float volumeScale);
    // Stops the main voice and the one-shots of a source.
    void Stop(int slot);
    void Pause(int slot, bool paused);
    void SetLoop(int slot, bool loop);
    // Volume 0..1 (clamped), pitch as a rate factor 0..3 (clamped; 0 holds still).
    void SetParams(int slot, float volume, float pitch, bool mute);
    // The listener's volume over everything, 0..1 (clamped).
    void SetMasterVolume(float volume);
    // Stops every voice that plays data; returns the sequence number after whose processing
    // data may be freed (0 when the queue was full: try again later).
    std::uint64_t Forget(const AudioSamples* data);

    // Whether the main voice of this play has ended by itself (reached the end, not looping).
    bool MainEnded(int slot, std::uint32_t generation) const;
    // Playback position of this play's main voice in frames; negative before the mixer has
    // started it.
    double MainPosition(int slot, std::uint32_t generation) const;
    // The sequence number of the last command Mix has applied.
    std::uint64_t processedSequence() const { return processed_.load(std::memory_order_acquire); }
    // Voices that were sounding at the end of the last Mix.
    int activeVoices() const { return activeVoices_.load(std::memory_order_relaxed); }
    // Commands refused because the queue was full (each one a lost change).
    std::uint64_t droppedCommands() const { return dropped_; }

    // ---- audio thread ------------------------------------------------------------------------
    // Fills frames interleaved stereo frames of out. With a null out every voice moves on, ends
    // and ramps exactly as if mixed, and nothing is written (a device nobody hears).
    void Mix(float* out, int frames);

private:
    enum class Op : std::uint8_t {
        Play,
        OneShot,
        Stop,
        Pause,
        Loop,
        Params,
        Master,
        Release,
        Forget
    };
    struct Command {
        Op op = Op::Stop;
        bool flag = false;
        std::int16_t slot = 0;
        std::uint32_t generation = 0;
        const AudioSamples* clip = nullptr;
        float a = 0, b = 0;
        std::uint64_t sequence = 0;
    };
    struct SourceState {
        float volume = 1, pitch = 1;
        bool mute = false, paused = false;
    };
    struct Voice {
        const AudioSamples* clip = nullptr;  // null: free
        double position = 0;
        float scale = 1;
        float gain = 0;  // gain applied at the end of the last Mix
        std::uint32_t generation = 0;
        std::int16_t slot = -1;
        bool main = false, loop = false, stopping = false;
    };
    struct Published {
        std::atomic<std::uint32_t> ended{0};
        std::atomic<std::uint32_t> positionGeneration{0};
        std::atomic<double> position{0};
    };

    bool Send(Command c);
    void Apply(const Command& c);
    Voice* FreeVoice();
    // Adds one voice into out; false when the voice has finished.
    bool MixVoice(Voice& v, float* out, int frames);

    std::uint64_t id_;
    CommandQueue<Command, 1024> queue_;
    std::uint64_t sequence_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint32_t generation_ = 0;
    std::array<bool, kMaxSources> slotUsed_{};

    // Audio-thread state.
    std::array<SourceState, kMaxSources> sources_{};
    std::array<Voice, kMaxVoices> voices_{};
    float master_ = 1;

    std::array<Published, kMaxSources> published_;
    std::atomic<std::uint64_t> processed_{0};
    std::atomic<int> activeVoices_{0};
};

}  // namespace engine
