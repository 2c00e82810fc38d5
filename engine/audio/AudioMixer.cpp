/*
 * The game-thread methods turn calls into commands on a queue; Mix drains it on the audio thread,
 * updates source states and voices, then sums the voices and soft-clips the result. Voices belong
 * to the audio thread, so the game thread learns of them only through atomics: the ended play and
 * position per slot, the voice count and the last processed sequence. Generations tell one play of
 * a slot from the next, and sequence numbers tell when clip data is out of use.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

float Clamp(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;  // NaN reads as the lower bound
    return v > hi ? hi : v;
}

// The curve leaves the knee with slope 1, so there is no corner where bending starts. A level of
// 1.0 becomes 0.9 + 0.1 * tanh(1), about 0.976, and louder sums approach 1.
float SoftClip(float x) {
    constexpr float knee = AudioMixer::kSoftClipKnee;
    const float m = std::fabs(x);
    if (m <= knee) return x;
    const float bent = knee + (1.0f - knee) * std::tanh((m - knee) / (1.0f - knee));
    return x < 0 ? -bent : bent;
}

}  // namespace

AudioMixer::AudioMixer() {
    static std::uint64_t next = 0;
    // Ids start at 1, so the 0 an AudioSource begins with matches no mixer.
    id_ = ++next;
}

// ---- game thread -----------------------------------------------------------------------------

bool AudioMixer::Send(Command c) {
    // The number is kept only if the push succeeds: refused commands leave no gap, and 0 stays
    // free to mean "not sent".
    c.sequence = sequence_ + 1;
    if (!queue_.Push(c)) {
        ++dropped_;
        return false;
    }
    ++sequence_;
    return true;
}

// Takes the lowest free slot. A released slot can be handed out before the audio thread has seen
// its Release, which relies on commands being applied in the order they were sent.
int AudioMixer::AcquireSource() {
    for (int i = 0; i < kMaxSources; ++i) {
        if (slotUsed_[static_cast<std::size_t>(i)]) continue;
        slotUsed_[static_cast<std::size_t>(i)] = true;
        return i;
    }
    return -1;
}

void AudioMixer::ReleaseSource(int slot) {
    if (slot < 0 || slot >= kMaxSources) return;
    slotUsed_[static_cast<std::size_t>(slot)] = false;
    Command c;
    c.op = Op::Release;
    c.slot = static_cast<std::int16_t>(slot);
    Send(c);
}

// The caller keeps the generation and passes it to MainEnded and MainPosition to ask about this
// play.
void AudioMixer::Play(int slot, std::uint32_t generation, const AudioSamples* clip, bool loop) {
    if (slot < 0 || slot >= kMaxSources || clip == nullptr) return;
    Command c;
    c.op = Op::Play;
    c.slot = static_cast<std::int16_t>(slot);
    c.generation = generation;
    c.clip = clip;
    c.flag = loop;
    Send(c);
}

void AudioMixer::PlayOneShot(int slot, const AudioSamples* clip, float volumeScale) {
    if (slot < 0 || slot >= kMaxSources || clip == nullptr) return;
    Command c;
    c.op = Op::OneShot;
    c.slot = static_cast<std::int16_t>(slot);
    c.clip = clip;
    c.a = Clamp(volumeScale, 0.0f, 1.0f);
    Send(c);
}

void AudioMixer::Stop(int slot) {
    if (slot < 0 || slot >= kMaxSources) return;
    Command c;
    c.op = Op::Stop;
    c.slot = static_cast<std::int16_t>(slot);
    Send(c);
}

void AudioMixer::Pause(int slot, bool paused) {
    if (slot < 0 || slot >= kMaxSources) return;
    Command c;
    c.op = Op::Pause;
    c.slot = static_cast<std::int16_t>(slot);
    c.flag = paused;
    Send(c);
}

void AudioMixer::SetLoop(int slot, bool loop) {
    if (slot < 0 || slot >= kMaxSources) return;
    Command c;
    c.op = Op::Loop;
    c.slot = static_cast<std::int16_t>(slot);
    c.flag = loop;
    Send(c);
}

void AudioMixer::SetParams(int slot, float volume, float pitch, bool mute) {
    if (slot < 0 || slot >= kMaxSources) return;
    Command c;
    c.op = Op::Params;
    c.slot = static_cast<std::int16_t>(slot);
    c.a = Clamp(volume, 0.0f, 1.0f);
    // The lower bound of 0 keeps playback from running backwards; MixVoice has no check for a
    // position below 0.
    c.b = Clamp(pitch, 0.0f, 3.0f);
    c.flag = mute;
    Send(c);
}

void AudioMixer::SetMasterVolume(float volume) {
    Command c;
    c.op = Op::Master;
    c.a = Clamp(volume, 0.0f, 1.0f);
    Send(c);
}

std::uint64_t AudioMixer::Forget(const AudioSamples* data) {
    if (data == nullptr) return processedSequence();
    Command c;
    c.op = Op::Forget;
    c.clip = data;
    return Send(c) ? sequence_ : 0;
}

// The slot stores the generation that ended last, so a fresh play reads as running even before its
// command is applied. A slot out of range reads as ended.
bool AudioMixer::MainEnded(int slot, std::uint32_t generation) const {
    if (slot < 0 || slot >= kMaxSources) return true;
    return published_[static_cast<std::size_t>(slot)].ended.load(std::memory_order_acquire) ==
           generation;
}

double AudioMixer::MainPosition(int slot, std::uint32_t generation) const {
    if (slot < 0 || slot >= kMaxSources) return -1;
    const Published& p = published_[static_cast<std::size_t>(slot)];
    const double position = p.position.load(std::memory_order_acquire);
    // Until Mix publishes the new play, the slot still holds the previous one's position; the
    // generation check rejects it.
    if (p.positionGeneration.load(std::memory_order_acquire) != generation) return -1;
    return position;
}

// ---- audio thread ----------------------------------------------------------------------------

AudioMixer::Voice* AudioMixer::FreeVoice() {
    // A null clip is what marks a voice as free, so finished voices are reset to Voice{} to return
    // to the pool.
    for (Voice& v : voices_) {
        if (v.clip == nullptr) return &v;
    }
    return nullptr;
}

void AudioMixer::Apply(const Command& c) {
    // Master and Forget carry the default slot 0 and do not use this index.
    const auto slot = static_cast<std::size_t>(c.slot);
    switch (c.op) {
        case Op::Play: {
            Voice* v = nullptr;
            // Reuses the slot's main voice, even one still fading after a Stop. This keeps at most
            // one main voice per slot and lets a restart work when the pool is full.
            for (Voice& existing : voices_) {
                if (existing.clip != nullptr && existing.main && existing.slot == c.slot) {
                    v = &existing;
                }
            }
            if (v == nullptr) v = FreeVoice();
            if (v == nullptr) {
                // Every voice is busy: the play is over before it began.
                published_[slot].ended.store(c.generation, std::memory_order_release);
                return;
            }
            // A restart begins at full gain: the new sound's own attack is what is heard.
            *v = Voice{};
            v->clip = c.clip;
            v->slot = c.slot;
            v->generation = c.generation;
            v->main = true;
            v->loop = c.flag;
            v->gain = -1;  // set to its target on the first frame mixed
            // A pause left from the previous play would hold the new voice at its first frame.
            sources_[slot].paused = false;
            break;
        }
        case Op::OneShot: {
            Voice* v = FreeVoice();
            // Nothing is published for a one-shot: it has no generation for the game thread to ask
            // about.
            if (v == nullptr) return;
            *v = Voice{};
            v->clip = c.clip;
            v->slot = c.slot;
            v->scale = c.a;
            v->gain = -1;
            break;
        }
        case Op::Stop:
        case Op::Release:
            for (Voice& v : voices_) {
                // Only marks the voices; MixVoice ramps them to 0 and then reports them finished.
                if (v.clip != nullptr && v.slot == c.slot) v.stopping = true;
            }
            // A held main voice skips its ramp, so a stopped one would never finish if the pause
            // stayed set.
            sources_[slot].paused = false;
            // Gives the slot's next owner default settings. Voices still fading keep their gain
            // target of 0 whatever the volume.
            if (c.op == Op::Release) sources_[slot] = SourceState{};
            break;
        case Op::Pause:
            sources_[slot].paused = c.flag;
            break;
        case Op::Loop:
            for (Voice& v : voices_) {
                if (v.clip != nullptr && v.main && v.slot == c.slot) v.loop = c.flag;
            }
            break;
        case Op::Params:
            sources_[slot].volume = c.a;
            sources_[slot].pitch = c.b;
            sources_[slot].mute = c.flag;
            break;
        case Op::Master:
            master_ = c.a;
            break;
        case Op::Forget:
            // The data is about to be freed: no ramp, the voice goes now.
            for (Voice& v : voices_) {
                if (v.clip != c.clip) continue;
                // The voice will not reach its end, so the play is reported as ended here. A voice
                // already stopping was given up by the game thread.
                if (v.main && !v.stopping) {
                    published_[static_cast<std::size_t>(v.slot)].ended.store(
                        v.generation, std::memory_order_release);
                }
                v = Voice{};
            }
            break;
    }
}

// Works on local copies of position and gain and stores them at the end. The buffer is cut into
// runs that stop where the clip ends, so the inner loops need no end check.
bool AudioMixer::MixVoice(Voice& v, float* out, int frames) {
    const SourceState& s = sources_[static_cast<std::size_t>(v.slot)];
    const bool held = v.main && s.paused;
    // With master 0.5, source volume 0.8 and one-shot scale 0.5 the target is 0.2.
    const float target = (v.stopping || s.mute) ? 0.0f : master_ * s.volume * v.scale;
    if (v.gain < 0) v.gain = target;
    // A paused main voice keeps its position and gain and stays in the pool; one-shots of the same
    // source play on.
    if (held) return true;

    const AudioSamples& clip = *v.clip;
    const int length = clip.frames;
    const int channels = clip.channels;
    const float* data = clip.data.data();
    const double step = s.pitch;
    double pos = v.position;
    float gain = v.gain;
    // The ramp starts from the gain the last buffer ended with: going from 1 to 0.04 takes 96
    // steps of -0.01.
    int ramp = gain == target ? 0 : kRampFrames;
    const float gainStep = ramp > 0 ? (target - gain) / static_cast<float>(ramp) : 0.0f;
    bool alive = length > 0;

    int i = 0;
    while (alive && i < frames) {
        if (pos >= length) {
            if (!v.loop) {
                alive = false;
                break;
            }
            // Wraps by whole lengths and keeps the fraction. In a clip of 2 frames at pitch 3,
            // position 1.5 steps to 4.5, and 4.5 - 2 * 2 gives 0.5.
            pos -= length * std::floor(pos / length);
        }
        // Frames of this run before the clip ends; the data holds one guard frame past the
        // end (a copy of the first), so interpolation never reads beyond it.
        int run = frames - i;
        if (step > 0) {
            // Steps until the position reaches the end: length 100, position 98.5 and step 0.5
            // give 3. The comparison is made in double because a tiny step can give a count too
            // large for int.
            const double left = std::ceil((length - pos) / step);
            if (left < run) run = std::max(1, static_cast<int>(left));
        }
        if (out == nullptr) {
            // The same steps as below, in the same order, so that position and gain come out
            // bit for bit as if mixed.
            for (int k = 0; k < run; ++k) {
                if (ramp > 0) {
                    gain += gainStep;
                    if (--ramp == 0) gain = target;
                }
                pos += step;
            }
            i += run;
            if (step <= 0) break;
            continue;
        }
        float* o = out + static_cast<std::ptrdiff_t>(i) * kChannels;
        for (int k = 0; k < run; ++k) {
            if (ramp > 0) {
                gain += gainStep;
                if (--ramp == 0) gain = target;
            }
            // Linear interpolation: position 10.25 takes three quarters of frame 10 and one
            // quarter of frame 11.
            const int index = static_cast<int>(pos);
            const float frac = static_cast<float>(pos - index);
            const float* a = data + static_cast<std::ptrdiff_t>(index) * channels;
            const float* b = a + channels;
            if (channels == 1) {
                const float x = gain * (a[0] + frac * (b[0] - a[0]));
                o[0] += x;
                o[1] += x;
            } else {
                o[0] += gain * (a[0] + frac * (b[0] - a[0]));
                o[1] += gain * (a[1] + frac * (b[1] - a[1]));
            }
            o += kChannels;
            pos += step;
        }
        i += run;
        if (step <= 0) break;
    }
    // A clip used up exactly at the buffer's end finishes now, not one Mix later.
    if (alive && !v.loop && pos >= length) alive = false;
    // When fewer than 96 frames were mixed, the rest of the ramp is applied in one step, so the
    // stored gain arrives at the target.
    if (ramp > 0) gain += gainStep * static_cast<float>(ramp);
    v.position = pos;
    v.gain = gain;
    if (v.stopping && gain <= 0.0f) alive = false;
    // Only a natural end is published. After Stop the game thread already counts the play as over.
    if (!alive && v.main && !v.stopping) {
        published_[static_cast<std::size_t>(v.slot)].ended.store(v.generation,
                                                                 std::memory_order_release);
    }
    return alive;
}

// Commands are applied before any mixing, so a change holds for the whole buffer.
void AudioMixer::Mix(float* out, int frames) {
    Command c;
    std::uint64_t last = 0;
    while (queue_.Pop(c)) {
        Apply(c);
        last = c.sequence;
    }
    if (frames > 0 && out != nullptr)
        std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * kChannels);
    int active = 0;
    for (Voice& v : voices_) {
        if (v.clip == nullptr) continue;
        if (!MixVoice(v, out, frames)) {
            v = Voice{};
            continue;
        }
        ++active;
        if (v.main) {
            Published& p = published_[static_cast<std::size_t>(v.slot)];
            p.position.store(v.position, std::memory_order_release);
            p.positionGeneration.store(v.generation, std::memory_order_release);
        }
    }
    const int values = out != nullptr ? frames * kChannels : 0;
    // Clipping works on the finished sum, since single voices may be quiet while together they
    // exceed 1.
    for (int k = 0; k < values; ++k)
        out[k] = SoftClip(out[k]);
    activeVoices_.store(active, std::memory_order_relaxed);
    // Stored after the voices are mixed: a game thread that reads this number knows that Forget
    // commands up to it have taken effect and their data is no longer read.
    if (last != 0) processed_.store(last, std::memory_order_release);
}

}  // namespace engine
