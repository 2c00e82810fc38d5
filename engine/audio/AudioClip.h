#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSamples.h"
#include "engine/core/Object.h"

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

// A sound: WAV or Ogg Vorbis decoded once, to the mixer's float format and rate, mono or
// stereo. Clips loaded as content are decoded when they load; a clip opened from a path
// decodes on LoadAudioData. Sources share the decoded data with the mixer, which keeps it
// alive until it has stopped every voice that plays it; data that never played goes with its
// clip.
class AudioClip : public Object {
public:
    AudioClip() = default;
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Decodes a WAV or Ogg Vorbis file now; null with the reason when the file is missing,
    // truncated, corrupt or of another kind.
    static std::unique_ptr<AudioClip> Load(const std::string& path, std::string& error);
    // The same from bytes in memory; name names the source in errors.
    static std::unique_ptr<AudioClip> LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                     const std::string& name, std::string& error);
    // A clip of a file that is read and decoded only on LoadAudioData.
    static std::unique_ptr<AudioClip> Open(const std::string& path);
    // A silent clip in state Failed, standing in for a file that could not be read.
    static std::unique_ptr<AudioClip> StandIn(const std::string& name);
    // A clip made in code from frames * channels interleaved values at the mixer's rate.
    static std::unique_ptr<AudioClip> Create(const std::string& name, int channels,
                                             std::vector<float> interleaved);

    AudioDataLoadState loadState() const { return state_; }
    // Reads and decodes the data if it is not loaded yet; true once it is loaded. A failure
    // is reported once on stderr, naming the file, and leaves the clip silent.
    bool LoadAudioData();

    // Frames per channel; 0 until loaded.
    int samples() const { return data_ ? data_->frames : 0; }
    int channels() const { return data_ ? data_->channels : 0; }
    int frequency() const { return AudioSamples::kFrequency; }
    // Seconds.
    float length() const {
        return static_cast<float>(samples()) / static_cast<float>(AudioSamples::kFrequency);
    }
    // Interleaved values from frame offset on, as many as fit in out; false when not loaded
    // or offset is out of range.
    bool GetData(std::vector<float>& out, int offset) const;

    // The decoded data the mixer plays; null until loaded.
    const std::shared_ptr<const AudioSamples>& sampleData() const { return data_; }
    // The decoded data for a play command: from then on the clip's data outlives the clip
    // until the mixer has let go of it. Data never handed over is freed with the clip.
    const AudioSamples* DataForMixer() const {
        handedToMixer_ = handedToMixer_ || data_ != nullptr;
        return data_.get();
    }

    // Decoding, for loaders: bytes of a WAV or Ogg Vorbis file into mixer samples; false with
    // the reason.
    static bool Decode(const std::uint8_t* data, std::size_t size, AudioSamples& out,
                       std::string& error);

private:
    std::string path_;
    AudioDataLoadState state_ = AudioDataLoadState::Unloaded;
    std::shared_ptr<const AudioSamples> data_;
    mutable bool handedToMixer_ = false;
};

}  // namespace engine
