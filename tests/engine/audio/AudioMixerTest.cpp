// The mixer on its own: what it writes for given voices, exactly where that can be exact.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "testing/AllocationCounter.h"

namespace {

using engine::AudioMixer;
using engine::AudioSamples;

// A mono clip whose frames are 0.01, 0.02, ... (small enough to stay under the soft clip).
AudioSamples Ramp(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    // The value tells the frame: 0.06 in the output is frame 5. No frame is 0, so the clip cannot
    // be mistaken for silence.
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i + 1);
    return AudioSamples::FromInterleaved(1, std::move(v));
}

// The length is in frames, so a stereo clip gets twice as many values.
AudioSamples Constant(int frames, float value, int channels = 1) {
    return AudioSamples::FromInterleaved(
        channels, std::vector<float>(static_cast<std::size_t>(frames * channels), value));
}

// The buffer starts at -9, a value no test expects, so a sample the mixer failed to write, or
// merely added to, shows up instead of passing as silence.
std::vector<float> Mix(AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * AudioMixer::kChannels, -9.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

// Output is interleaved, left then right, so frame 3 is at indexes 6 and 7. The factor 2 here and
// in Right must match AudioMixer::kChannels.
float Left(const std::vector<float>& out, int frame) {
    return out[static_cast<std::size_t>(frame) * 2];
}
float Right(const std::vector<float>& out, int frame) {
    return out[static_cast<std::size_t>(frame) * 2 + 1];
}

TEST(AudioMixerTest, AMonoClipMixesToBothChannelsAtTheSourceVolumeThenSilence) {
    AudioMixer mixer;
    const AudioSamples clip = Ramp(10);
    const int slot = mixer.AcquireSource();
    mixer.SetParams(slot, 0.5f, 1.0f, false);
    // The generation marks this one play on the slot. It is handed back with the slot to ask
    // whether that play has ended or where it stands.
    const auto play = mixer.NextGeneration();
    mixer.Play(slot, play, &clip, false);
    const std::vector<float> out = Mix(mixer, 16);
    // The volume holds from the very first frame, 0.5 * 0.01 = 0.005: a new voice does not fade
    // in.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(Left(out, i), 0.5f * 0.01f * static_cast<float>(i + 1)) << i;
        EXPECT_FLOAT_EQ(Right(out, i), Left(out, i)) << i;
    }
    // The clip ends inside the buffer, and the mixer must fill the rest with zeros.
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(Left(out, i), 0.0f) << i;
    EXPECT_TRUE(mixer.MainEnded(slot, play));
}

TEST(AudioMixerTest, AStereoClipKeepsItsChannelsAndTheListenerVolumeScalesAll) {
    AudioMixer mixer;
    // Interleaved, so the first frame is 0.2 left and -0.4 right. Different signs and sizes would
    // reveal swapped or blended channels.
    const AudioSamples clip = AudioSamples::FromInterleaved(2, {0.2f, -0.4f, 0.1f, -0.3f});
    const int slot = mixer.AcquireSource();
    mixer.SetMasterVolume(0.5f);
    mixer.Play(slot, mixer.NextGeneration(), &clip, false);
    const std::vector<float> out = Mix(mixer, 2);
    EXPECT_FLOAT_EQ(Left(out, 0), 0.1f);
    EXPECT_FLOAT_EQ(Right(out, 0), -0.2f);
    EXPECT_FLOAT_EQ(Left(out, 1), 0.05f);
    EXPECT_FLOAT_EQ(Right(out, 1), -0.15f);
}

TEST(AudioMixerTest, OneShotsOverlapEachOtherAndTheMainClip) {
    AudioMixer mixer;
    const AudioSamples a = Constant(100, 0.1f);
    const AudioSamples b = Constant(50, 0.2f);
    const int slot = mixer.AcquireSource();
    mixer.Play(slot, mixer.NextGeneration(), &a, false);
    mixer.PlayOneShot(slot, &b, 0.5f);
    mixer.PlayOneShot(slot, &b, 1.0f);
    const std::vector<float> out = Mix(mixer, 100);
    // The main clip gives 0.1, the one-shots 0.2 * 0.5 and 0.2 * 1, together 0.4. The total is low
    // enough to escape the soft clip, so the sum is exact.
    EXPECT_FLOAT_EQ(Left(out, 0), 0.1f + 0.1f + 0.2f);
    EXPECT_FLOAT_EQ(Left(out, 49), 0.4f);
    EXPECT_FLOAT_EQ(Left(out, 50), 0.1f) << "the one-shots have ended, the main clip goes on";
    // The main clip's last frame is also the buffer's last, and its voice is already retired in
    // this same Mix, not in the next.
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(AudioMixerTest, ALoopWrapsWithoutAGapAcrossBuffers) {
    AudioMixer mixer;
    const AudioSamples clip = Ramp(7);
    const int slot = mixer.AcquireSource();
    const auto play = mixer.NextGeneration();
    mixer.Play(slot, play, &clip, true);
    // Buffers of 5 frames do not line up with the 7-frame loop: the wrap falls inside one.
    std::vector<float> all;
    // Six buffers of 5 make 30 frames: four passes of 7 and 2 frames more. The first wrap is at
    // output frame 7, the third frame of the second buffer.
    for (int b = 0; b < 6; ++b) {
        const std::vector<float> out = Mix(mixer, 5);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (int i = 0; i < 30; ++i)
        ASSERT_FLOAT_EQ(Left(all, i), 0.01f * static_cast<float>(i % 7 + 1)) << i;
    EXPECT_FALSE(mixer.MainEnded(slot, play));
    // After 30 frames the next one to play is 30 % 7 = 2, so the position is counted within the
    // loop and does not keep growing.
    EXPECT_NEAR(mixer.MainPosition(slot, play), 30 % 7, 1e-9);
}

TEST(AudioMixerTest, PitchChangesTheRateWithInterpolationBetweenFrames) {
    struct Case {
        float pitch;
        int frames;  // frames the clip of 8 lasts
        float at3;   // value of frame 3 of the output
    };
    const Case cases[] = {
        {2.0f, 4, 0.07f},    // an octave up: every second frame, twice as fast
        {0.5f, 16, 0.025f},  // an octave down: halfway between frames 1 and 2
        {1.0f, 8, 0.04f},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        const AudioSamples clip = Ramp(8);
        const int slot = mixer.AcquireSource();
        mixer.SetParams(slot, 1.0f, c.pitch, false);
        mixer.Play(slot, mixer.NextGeneration(), &clip, false);
        const std::vector<float> out = Mix(mixer, 20);
        // At pitch 2, output frame 3 reads clip frame 6, which is 0.07. At pitch 0.5 it reads
        // position 1.5, halfway between 0.02 and 0.03, which is 0.025.
        EXPECT_NEAR(Left(out, 3), c.at3, 1e-6) << "pitch " << c.pitch;
        // The last expected frame sounds and the next is silent, which pins the length exactly. At
        // pitch 0.5 that last frame is at position 7.5, past the clip's final frame, and must
        // still be heard.
        EXPECT_NE(Left(out, c.frames - 1), 0.0f) << "pitch " << c.pitch;
        EXPECT_EQ(Left(out, c.frames), 0.0f) << "pitch " << c.pitch;
    }
}

TEST(AudioMixerTest, LoudSumsBendBelowOneInsteadOfClipping) {
    AudioMixer mixer;
    const AudioSamples loud = Constant(64, 0.5f);
    const int slot = mixer.AcquireSource();
    mixer.PlayOneShot(slot, &loud, 1.0f);
    mixer.PlayOneShot(slot, &loud, 1.0f);
    mixer.PlayOneShot(slot, &loud, 1.0f);
    const std::vector<float> out = Mix(mixer, 64);
    // Three voices of 0.5 add up to 1.5, far into the bend.
    EXPECT_GT(Left(out, 10), 0.99f);
    EXPECT_LE(Left(out, 10), 1.0f) << "1.5 is held at 1, not wrapped";
    AudioMixer two;
    two.PlayOneShot(two.AcquireSource(), &loud, 1.0f);
    // Slot 0 is the one the line above acquired, the first in a new mixer. The two voices add up
    // to exactly 1.
    two.PlayOneShot(0, &loud, 1.0f);
    const float bent = Left(Mix(two, 4), 0);
    EXPECT_GT(bent, 0.95f);
    EXPECT_LT(bent, 0.99f) << "a sum of 1 bends below 1";
    // Below the knee nothing bends.
    AudioMixer quiet;
    const AudioSamples soft = Constant(4, 0.85f);
    quiet.PlayOneShot(quiet.AcquireSource(), &soft, 1.0f);
    EXPECT_FLOAT_EQ(Left(Mix(quiet, 4), 0), 0.85f);
}

TEST(AudioMixerTest, MuteStopAndVolumeChangesFadeOverAShortRampInsteadOfJumping) {
    AudioMixer mixer;
    const AudioSamples clip = Constant(4000, 0.5f);
    const int slot = mixer.AcquireSource();
    mixer.Play(slot, mixer.NextGeneration(), &clip, true);
    // The voice must already be sounding at full level, so that muting is a change to fade and not
    // a starting value.
    Mix(mixer, 10);
    mixer.SetParams(slot, 1.0f, 1.0f, true);
    // Ten frames longer than the ramp, so one buffer holds both the slope and the silence after
    // it.
    const std::vector<float> muted = Mix(mixer, AudioMixer::kRampFrames + 10);
    float largestStep = 0;
    for (int i = 1; i < AudioMixer::kRampFrames + 10; ++i)
        largestStep = std::max(largestStep, std::fabs(Left(muted, i) - Left(muted, i - 1)));
    // Going from 0.5 to 0 over kRampFrames moves 0.5 / kRampFrames a frame; the extra 1% is for
    // rounding. A jump would show as a step of 0.5.
    EXPECT_LT(largestStep, 0.5f / AudioMixer::kRampFrames * 1.01f);
    EXPECT_EQ(Left(muted, AudioMixer::kRampFrames + 5), 0.0f);

    mixer.SetParams(slot, 1.0f, 1.0f, false);
    // Lets the ramp back to full volume finish, so the fade after Stop starts from a sounding
    // voice.
    Mix(mixer, AudioMixer::kRampFrames);
    mixer.Stop(slot);
    const std::vector<float> stopped = Mix(mixer, AudioMixer::kRampFrames + 10);
    EXPECT_GT(Left(stopped, 0), 0.0f);
    EXPECT_EQ(Left(stopped, AudioMixer::kRampFrames + 5), 0.0f);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(AudioMixerTest, PauseHoldsThePlaceAndForgetSilencesAtOnce) {
    AudioMixer mixer;
    const AudioSamples clip = Ramp(20);
    const int slot = mixer.AcquireSource();
    const auto play = mixer.NextGeneration();
    mixer.Play(slot, play, &clip, false);
    Mix(mixer, 5);
    mixer.Pause(slot, true);
    // Frame 0 is already silent, so a pause, unlike Stop, does not fade here. The clip had reached
    // frame 5, whose value 0.06 is the first one heard on resuming.
    EXPECT_EQ(Left(Mix(mixer, 5), 0), 0.0f);
    mixer.Pause(slot, false);
    EXPECT_FLOAT_EQ(Left(Mix(mixer, 5), 0), 0.06f) << "goes on at frame 5";

    // Forget only asks, and returns a number for the request. The next Mix carries it out, and
    // once processedSequence reaches that number the mixer has dealt with it.
    const std::uint64_t sequence = mixer.Forget(&clip);
    EXPECT_GT(sequence, mixer.processedSequence());
    EXPECT_EQ(Left(Mix(mixer, 5), 0), 0.0f);
    EXPECT_GE(mixer.processedSequence(), sequence);
    EXPECT_TRUE(mixer.MainEnded(slot, play)) << "a forgotten clip no longer plays";
}

TEST(AudioMixerTest, MixingAllocatesNothing) {
    AudioMixer mixer;
    // 20 buffers of 480 are 9600 frames, and even at the highest pitch below fewer than 13000 clip
    // frames pass, so no one-shot ends early. The values run far above 1, but only allocations are
    // counted here.
    const AudioSamples clip = Ramp(30000);
    std::vector<float> out(480 * 2);
    for (int s = 0; s < 32; ++s) {
        const int slot = mixer.AcquireSource();
        // Pitches from 1.00 to 1.31 bring the interpolating path into the measurement.
        mixer.SetParams(slot, 0.5f, 1.0f + 0.01f * static_cast<float>(s), false);
        mixer.Play(slot, mixer.NextGeneration(), &clip, true);
        mixer.PlayOneShot(slot, &clip, 0.5f);
    }
    // Counted from here because the setup above may allocate; only Mix has to do without.
    const std::uint64_t before = testkit::AllocationCount();
    for (int b = 0; b < 20; ++b)
        mixer.Mix(out.data(), 480);
    const std::uint64_t after = testkit::AllocationCount();
    EXPECT_EQ(after - before, 0u);
    // 32 slots with a looping main clip and a one-shot each, all still sounding.
    EXPECT_EQ(mixer.activeVoices(), 64);
}

TEST(AudioMixerTest, AFullPoolDropsNewOneShotsAndAFreedSlotIsSilent) {
    AudioMixer mixer;
    const AudioSamples clip = Constant(100, 0.001f);
    const int slot = mixer.AcquireSource();
    // Asks for five voices more than the pool holds.
    for (int i = 0; i < AudioMixer::kMaxVoices + 5; ++i)
        mixer.PlayOneShot(slot, &clip, 1.0f);
    // A source slot is not a voice: one can still be acquired while every voice is taken, but a
    // play on it then finds none.
    const int other = mixer.AcquireSource();
    const auto play = mixer.NextGeneration();
    mixer.Play(other, play, &clip, true);
    const std::vector<float> out = Mix(mixer, 1);
    // The sum equals exactly a full pool. Had the five extra one-shots or the late play been mixed
    // in, it would be higher by at least 0.001.
    EXPECT_NEAR(Left(out, 0), 0.001f * AudioMixer::kMaxVoices, 1e-6);
    EXPECT_TRUE(mixer.MainEnded(other, play)) << "a play with no voice left does not hang on";
    mixer.ReleaseSource(slot);
    // Gives the released slot's voices a whole ramp and one frame more to be gone before they are
    // counted.
    Mix(mixer, AudioMixer::kRampFrames + 1);
    EXPECT_EQ(mixer.activeVoices(), 0);
    EXPECT_EQ(mixer.AcquireSource(), slot) << "a released slot is free again";
}

}  // namespace
