/*
 * Turns the bytes of a sound file into samples for the mixer and builds the clips that hold them.
 * Decode picks a decoder by the leading bytes; the decoder yields interleaved floats at the file's
 * own rate, and Convert brings them to the mixer's rate and channel count. A clip either gets its
 * samples as it is made or, when opened by path, on LoadAudioData. Failures travel up as text, and
 * the caller that knows the name or path puts it in front.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioModule.h"

namespace engine {

namespace {

// The checksum of the Ogg container: highest bit first, starting at zero and with no final
// inversion, so the usual zlib CRC-32 gives other values. The table, built on the first call,
// holds the effect of eight shifts for each possible top byte.
std::uint32_t OggCrc(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// The decoder reads past damage without a word, so the container is checked first: every page
// whole, its checksum right, and the last one marked as the end of the stream.
bool CheckOggPages(const std::uint8_t* data, std::size_t size, std::string& error) {
    std::size_t at = 0;
    bool ended = false;
    std::vector<std::uint8_t> page;
    while (at < size) {
        if (ended) {
            error = "data after the end of the Ogg stream";
            return false;
        }
        // 27 bytes is the fixed part of a page header, and its last byte, at offset 26, counts the
        // segments. The loop condition keeps size - at from wrapping below zero.
        if (size - at < 27 || std::memcmp(data + at, "OggS", 4) != 0) {
            error = "corrupt Ogg page at byte " + std::to_string(at);
            return false;
        }
        const std::size_t segments = data[at + 26];
        if (size - at < 27 + segments) {
            error = "truncated (Ogg page header at byte " + std::to_string(at) + " is cut off)";
            return false;
        }
        // Each segment entry is one length byte. Entries of 255, 255 and 10 give a body of 520
        // bytes and a page of 27 + 3 + 520 = 550.
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += data[at + 27 + s];
        const std::size_t length = 27 + segments + body;
        if (size - at < length) {
            error = "truncated (Ogg page at byte " + std::to_string(at) + " is cut off)";
            return false;
        }
        // The checksum is stored low byte first at offset 22; assembling it byte by byte works on
        // any byte order.
        std::uint32_t stored = 0;
        for (int b = 0; b < 4; ++b)
            stored |= static_cast<std::uint32_t>(data[at + 22 + static_cast<std::size_t>(b)])
                      << (8 * b);
        // The checksum was computed with its own field set to zero, so that field is cleared in a
        // copy and the input stays untouched.
        page.assign(data + at, data + at + length);
        std::memset(page.data() + 22, 0, 4);
        if (OggCrc(page.data(), page.size()) != stored) {
            error = "corrupt (checksum of the Ogg page at byte " + std::to_string(at) +
                    " does not match)";
            return false;
        }
        // Bit 0x04 of the flag byte marks the last page of a stream. A further page after it is
        // refused at the top of the loop, so several streams joined in one file do not pass.
        ended = (data[at + 5] & 0x04) != 0;
        at += length;
    }
    if (!ended) {
        error = size == 0 ? "empty file" : "truncated (the Ogg stream has no end page)";
        return false;
    }
    return true;
}

// Converts interleaved float frames at rate with channels (any count) to the mixer's rate,
// keeping mono as mono and folding more than two channels down to stereo.
bool Convert(std::vector<float> in, int channels, int rate, AudioSamples& out, std::string& error) {
    const int target = channels == 1 ? 1 : 2;
    // Samples already in the mixer's form are moved through without a copy.
    if (channels == target && rate == AudioSamples::kFrequency) {
        out = AudioSamples::FromInterleaved(target, std::move(in));
        return true;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                          static_cast<Uint8>(target), AudioSamples::kFrequency) < 0) {
        error = std::string("cannot convert its format: ") + SDL_GetError();
        return false;
    }
    const std::size_t bytes = in.size() * sizeof(float);
    // SDL converts in place, so the buffer must hold the input length times len_mult. The extra
    // element covers a remainder lost in the division: 4000 bytes with a len_mult of 2 make 2001
    // floats.
    std::vector<float> buffer((bytes * static_cast<std::size_t>(cvt.len_mult)) / sizeof(float) + 1);
    std::memcpy(buffer.data(), in.data(), bytes);
    cvt.buf = reinterpret_cast<Uint8*>(buffer.data());
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("cannot convert its format: ") + SDL_GetError();
        return false;
    }
    // len_cvt is the number of bytes really produced; the rest of the work space is cut off.
    buffer.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));
    out = AudioSamples::FromInterleaved(target, std::move(buffer));
    return true;
}

bool DecodeOgg(const std::uint8_t* data, std::size_t size, AudioSamples& out, std::string& error) {
    if (!CheckOggPages(data, size, error)) return false;
    int why = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data, static_cast<int>(size), &why, nullptr);
    if (v == nullptr) {
        error = "not an Ogg Vorbis stream (decoder error " + std::to_string(why) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    std::vector<float> values;
    const unsigned int expected = stb_vorbis_stream_length_in_samples(v);
    // The decoder reports the length per channel, hence the multiplication. It is only a
    // reservation, as the loop appends what is actually decoded.
    values.reserve(static_cast<std::size_t>(expected) * static_cast<std::size_t>(info.channels));
    float chunk[4096];
    const int perCall = static_cast<int>(sizeof chunk / sizeof chunk[0]);
    for (;;) {
        // The call takes the room in floats but returns frames per channel: in stereo, 4096 floats
        // hold at most 2048 frames. Zero means the end of the stream or a stop on an error, which
        // is told apart below.
        const int frames =
            stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk, perCall);
        if (frames <= 0) break;
        values.insert(values.end(), chunk, chunk + frames * info.channels);
    }
    // Must be read before the close, which frees the decoder. Needing more data is what it reports
    // on simply reaching the end of the input, so that does not count as damage.
    const int failure = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    if (failure != VORBIS__no_error && failure != VORBIS_need_more_data) {
        error = "corrupt Vorbis data (decoder error " + std::to_string(failure) + ")";
        return false;
    }
    if (values.empty()) {
        error = "no sound in the Ogg Vorbis stream";
        return false;
    }
    return Convert(std::move(values), info.channels, info.sample_rate, out, error);
}

bool DecodeWav(const std::uint8_t* data, std::size_t size, AudioSamples& out, std::string& error) {
    // A data chunk shorter than its header says is damage, not a short sound.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The argument 1 makes SDL close the reader even when loading fails, so no path here has to.
    if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) {
        error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return false;
    }
    SDL_AudioCVT cvt;
    // Changes only the sample format; channels and rate stay as they are, for Convert to handle as
    // it does for Ogg. The result is negative on failure, 0 when the data is already float and 1
    // when a conversion is needed.
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                                        spec.channels, spec.freq);
    std::vector<float> values;
    if (built < 0) {
        SDL_FreeWAV(buffer);
        error = std::string("unsupported WAV format (") + SDL_GetError() + ")";
        return false;
    }
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    // Released as soon as it is copied, so the later error returns have nothing to free.
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (built > 0 && SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("unsupported WAV format (") + SDL_GetError() + ")";
        return false;
    }
    // Without a conversion len_cvt is not filled in by a run, so the loaded length is used.
    const std::size_t bytes = built > 0 ? static_cast<std::size_t>(cvt.len_cvt) : length;
    values.resize(bytes / sizeof(float));
    std::memcpy(values.data(), work.data(), values.size() * sizeof(float));
    if (values.empty()) {
        error = "no sound in the WAV file";
        return false;
    }
    return Convert(std::move(values), spec.channels, spec.freq, out, error);
}

// An empty file is read successfully as no bytes; Decode then reports it as empty.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace

AudioClip::~AudioClip() {
    // Data no mixer was given goes now: a discarded cache of clips that never played (a content
    // check, a tool) frees them even when no frame runs after it.
    if (data_ && handedToMixer_) AudioModule::Retire(std::move(data_));
}

bool AudioClip::Decode(const std::uint8_t* data, std::size_t size, AudioSamples& out,
                       std::string& error) {
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return DecodeOgg(data, size, out, error);
    // Bytes 4 to 7 between the two tags hold the RIFF size, which is not looked at here.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        return DecodeWav(data, size, out, error);
    }
    error = size == 0 ? "empty file" : "neither a WAV nor an Ogg Vorbis file";
    return false;
}

std::unique_ptr<AudioClip> AudioClip::LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                     const std::string& name, std::string& error) {
    AudioSamples samples;
    std::string why;
    // Decodes into a local first, so a clip exists only once its samples are good.
    if (!Decode(data, size, samples, why)) {
        error = name + ": " + why;
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(name);
    clip->path_ = name;
    clip->data_ = std::make_shared<const AudioSamples>(std::move(samples));
    clip->state_ = AudioDataLoadState::Loaded;
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadFile(path, bytes, why)) {
        error = path + ": " + why;
        return nullptr;
    }
    return LoadFromMemory(bytes.data(), bytes.size(), path, error);
}

// Does not touch the file, so a missing one shows up only in LoadAudioData.
std::unique_ptr<AudioClip> AudioClip::Open(const std::string& path) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(path);
    clip->path_ = path;
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::StandIn(const std::string& name) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(name);
    // Failed together with an empty path makes LoadAudioData return false without reading or
    // printing.
    clip->state_ = AudioDataLoadState::Failed;
    return clip;
}

// The values are taken as they are, with no rate conversion. The clip has no path and needs none,
// being Loaded from the start.
std::unique_ptr<AudioClip> AudioClip::Create(const std::string& name, int channels,
                                             std::vector<float> interleaved) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(name);
    clip->data_ = std::make_shared<const AudioSamples>(
        AudioSamples::FromInterleaved(channels, std::move(interleaved)));
    clip->state_ = AudioDataLoadState::Loaded;
    return clip;
}

bool AudioClip::LoadAudioData() {
    if (state_ == AudioDataLoadState::Loaded) return true;
    // A failure is final: later calls stop here, which keeps the message to one per clip. A clip
    // without a path has nothing to read and keeps its state.
    if (state_ == AudioDataLoadState::Failed || path_.empty()) return false;
    state_ = AudioDataLoadState::Loading;
    std::vector<std::uint8_t> bytes;
    std::string why;
    AudioSamples samples;
    // The second step runs only if the first succeeded, so why holds the reason of the one that
    // failed.
    if (!ReadFile(path_, bytes, why) || !Decode(bytes.data(), bytes.size(), samples, why)) {
        state_ = AudioDataLoadState::Failed;
        std::fprintf(stderr, "audio: cannot load %s: %s; it plays as silence\n", path_.c_str(),
                     why.c_str());
        return false;
    }
    data_ = std::make_shared<const AudioSamples>(std::move(samples));
    state_ = AudioDataLoadState::Loaded;
    return true;
}

bool AudioClip::GetData(std::vector<float>& out, int offset) const {
    if (!data_ || offset < 0 || offset >= data_->frames) return false;
    const std::size_t from =
        static_cast<std::size_t>(offset) * static_cast<std::size_t>(data_->channels);
    const std::size_t end =
        static_cast<std::size_t>(data_->frames) * static_cast<std::size_t>(data_->channels);
    // The size of out is the request. For 100 stereo frames and offset 90, from is 180 and end is
    // 200, so an out of 64 values gets 20 and the other 44 keep what they held.
    const std::size_t n = std::min(out.size(), end - from);
    std::copy(data_->data.begin() + static_cast<std::ptrdiff_t>(from),
              data_->data.begin() + static_cast<std::ptrdiff_t>(from + n), out.begin());
    return true;
}

}  // namespace engine
