// Sources on the null device, the way a headless run plays them: what reaches the mix, when.
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Destroy.h"
#include "testing/EngineHarness.h"

namespace {

// Lives in the unnamed namespace, so a helper of the same name in another test file does not
// collide with it at link time.
testkit::EngineHarness::Options EngineOnly(const std::string& contentRoot = {}) {
    testkit::EngineHarness::Options o;
    o.contentRoot = contentRoot;
    return o;
}

using engine::AudioClip;
using engine::AudioModule;
using engine::AudioSource;

constexpr int kFramesPerStep = 800;  // 1/60 s at 48 kHz

// The sine starts at 0, so frame 0 looks like silence and tests compare later frames as well. The
// test owns the clip; a source only gets a plain pointer to it.
std::unique_ptr<AudioClip> Tone(int frames, float level = 0.5f) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = level * std::sin(0.05f * static_cast<float>(i));
    return AudioClip::Create("tone", 1, std::move(v));
}

// Capture starts before the first step, so captured frame 0 is the first frame ever stepped and a
// test can work out where a clip's frame lands. Play on awake is off, so nothing sounds until a
// test asks for it.
class AudioSourceTest : public testing::Test {
protected:
    AudioSourceTest() : harness(EngineOnly()) {
        harness.EmptyScene();
        module = AudioModule::Current();
        module->StartCapture();
        source = harness.Create("Speaker").AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
    }

    // Left channel of the captured mix from frame from on.
    float Left(std::size_t frame) const { return module->captured()[frame * 2]; }
    std::size_t CapturedFrames() const { return module->captured().size() / 2; }

    // The harness outlives the clips a test makes, since locals of the test body go before the
    // fixture does. Sources may therefore still refer to a clip when it is destroyed.
    testkit::EngineHarness harness;
    AudioModule* module = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, HeadlessRunsMixOnTheNullDeviceAtTheFrameClock) {
    EXPECT_EQ(module->device(), AudioModule::Device::Null);
    harness.Step(3);
    EXPECT_EQ(CapturedFrames(), 3u * kFramesPerStep);
}

TEST_F(AudioSourceTest, APlayedClipReachesTheMixAtTheSourceAndListenerVolume) {
    auto clip = Tone(1000);
    source->SetClip(clip.get());
    source->SetVolume(0.5f);
    engine::AudioListener::SetVolume(0.8f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Two steps are 1600 frames: the 1000 of the clip, then 600 that must be silent.
    harness.Step(2);
    // The listener volume is static and would carry over into other tests. It is put back before
    // the ASSERTs, which can leave the test early.
    engine::AudioListener::SetVolume(1.0f);
    std::vector<float> expected(1);
    for (int i = 0; i < 1000; i += 37) {
        ASSERT_TRUE(clip->GetData(expected, i));
        // Source and listener volume multiply: 0.5 * 0.8 = 0.4.
        ASSERT_FLOAT_EQ(Left(static_cast<std::size_t>(i)), expected[0] * 0.4f) << i;
    }
    for (std::size_t i = 1000; i < 2 * kFramesPerStep; ++i)
        ASSERT_EQ(Left(i), 0.0f) << i;
    EXPECT_FALSE(source->isPlaying()) << "past its end";
    // At the end of the clip the time goes back to 0 and does not stay at the clip's length.
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, TimeFollowsPlaybackAndPauseHoldsIt) {
    auto clip = Tone(48000);
    source->SetClip(clip.get());
    source->Play();
    harness.Step(30);
    // 30 steps of 800 frames are 24000, half a second at 48 kHz.
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    harness.Step(30);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    source->UnPause();
    // Six steps add 0.1 s to the 0.5 s held through the pause; the 30 paused steps must not count.
    harness.Step(6);
    EXPECT_NEAR(source->time(), 0.6f, 1e-3f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, ALoopingClipKeepsPlayingAndStopsOnlyWhenAsked) {
    auto clip = Tone(300);
    source->SetClip(clip.get());
    source->SetLoop(true);
    source->Play();
    harness.Step(10);
    EXPECT_TRUE(source->isPlaying());
    std::vector<float> expected(1);
    ASSERT_TRUE(clip->GetData(expected, 7));
    // Seven passes of 300 frames come first, so captured frame 2107 is frame 7 of the eighth. A
    // single frame lost or added at any wrap would shift it.
    EXPECT_FLOAT_EQ(Left(7 * 300 + 7), expected[0]) << "the eighth pass, no gap between passes";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    harness.Step(1);
    // Looks at the last frame of the step, because a stopped voice fades over a short ramp and the
    // first frames may still sound.
    const std::size_t end = CapturedFrames() - 1;
    EXPECT_EQ(Left(end), 0.0f);
}

TEST_F(AudioSourceTest, MuteSilencesOneShotsTooAndPlaybackGoesOn) {
    auto clip = Tone(4800);
    source->SetMute(true);
    // The one-shot lasts 4800 frames, six steps. Two go by muted, so after the third it is halfway
    // through and must be heard.
    source->PlayOneShot(clip.get(), 1.0f);
    harness.Step(2);
    for (std::size_t i = 0; i < CapturedFrames(); ++i)
        ASSERT_EQ(Left(i), 0.0f) << i;
    source->SetMute(false);
    harness.Step(1);
    EXPECT_NE(Left(CapturedFrames() - 1), 0.0f)
        << "the one-shot went on unheard and is heard again";
}

TEST_F(AudioSourceTest, NothingStartsOnADisabledSourceAndDisablingOrDestroyingStops) {
    auto clip = Tone(48000);
    source->SetClip(clip.get());
    source->SetEnabled(false);
    // Play on a disabled source is dropped and not kept for later: the test has to call it again
    // after enabling.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->SetEnabled(true);
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());

    source->SetEnabled(true);
    source->SetPlayOnAwake(true);
    // Off and on again, because the flag takes effect at the moment of becoming enabled and not
    // when it is set.
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying()) << "play on awake starts it when it becomes enabled";
    // The source goes with its object, so the pointer must not be used after this; the checks
    // below ask only the module.
    engine::DestroyImmediate(&source->gameObject());
    harness.Step(2);
    EXPECT_EQ(Left(CapturedFrames() - 1), 0.0f);
    EXPECT_EQ(module->mixer().activeVoices(), 0);
}

TEST_F(AudioSourceTest, AClipDestroyedWhilePlayingFallsSilentAndIsFreedAfterTheMixerLetsGo) {
    auto clip = Tone(48000);
    // Watches the samples without holding them, so it shows when the last owner lets go.
    std::weak_ptr<const engine::AudioSamples> data = clip->sampleData();
    source->SetClip(clip.get());
    source->Play();
    harness.Step(1);
    // Destroys the clip while the source still plays it. Clip and samples have separate lifetimes:
    // the data is held until the mixer has finished with it, which takes further steps.
    clip.reset();
    EXPECT_FALSE(data.expired()) << "the mixer may still be reading it";
    harness.Step(2);
    EXPECT_TRUE(data.expired());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Left(CapturedFrames() - 1), 0.0f);
}

}  // namespace
