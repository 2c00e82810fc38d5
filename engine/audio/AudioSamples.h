#pragma once

#include <utility>
#include <vector>

namespace engine {

// Decoded sound in the mixer's format: 32-bit float frames at AudioSamples::kFrequency,
// interleaved when stereo. Immutable once a clip shares it with the mixer.
struct AudioSamples {
    // The mixer's rate: every clip is converted to it when decoded.
    static constexpr int kFrequency = 48000;
    // Frames kept past the end, copies of the first ones, so that interpolating the last
    // frame (and rounding past it) reads the loop's start instead of beyond the data.
    static constexpr int kGuardFrames = 2;

    int channels = 1;  // 1 or 2
    int frames = 0;
    // (frames + kGuardFrames) * channels values.
    std::vector<float> data;

    // Makes samples from frames * channels interleaved values, adding the guard frames.
    static AudioSamples FromInterleaved(int channels, std::vector<float> values) {
        AudioSamples s;
        s.channels = channels == 2 ? 2 : 1;
        s.frames = static_cast<int>(values.size()) / s.channels;
        values.resize(static_cast<std::size_t>(s.frames) * static_cast<std::size_t>(s.channels));
        s.data = std::move(values);
        for (int g = 0; g < kGuardFrames; ++g) {
            for (int c = 0; c < s.channels; ++c) {
                const std::size_t from =
                    s.frames > 0 ? static_cast<std::size_t>((g % s.frames) * s.channels + c) : 0;
                s.data.push_back(s.frames > 0 ? s.data[from] : 0.0f);
            }
        }
        return s;
    }
};

}  // namespace engine
