// The sound service on the null device: clip choice, music across scenes, effects, the
// digging loop and the switches, heard through what the mixer writes.
#include "game/audio/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/core/Destroy.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/SoundTable.h"
#include "testing/Harness.h"

namespace {

using engine::AudioClip;
using game::SoundClips;
using game::SoundTable;
using game::SoundType;
using game::Service::SoundManager;

// Sample frames mixed in one harness step: 48000 a second at 60 steps a second.
constexpr int kFramesPerStep = 800;

// A clip of one constant level, so the mix tells which clip sounds and how loud.
std::unique_ptr<AudioClip> Level(float level, int frames = 4800) {
    // One channel of 4800 frames by default, which is 0.1 s or six steps.
    return AudioClip::Create("level", 1,
                             std::vector<float>(static_cast<std::size_t>(frames), level));
}

// Builds a service over a table made by hand, with the mixer's output captured from the start. The
// fixture owns the clips through its unique_ptrs while the table rows only refer to them. Each
// clip has a level of its own, so a captured sample divided by the volume names the clip.
class SoundManagerTest : public testing::Test {
protected:
    SoundManagerTest() {
        harness.EmptyScene("MainMenu");
        module = engine::AudioModule::Current();
        module->StartCapture();
        // Tenths, so that a sample times ten rounds to 1, 2 or 3 for these three clips.
        for (float level : {0.1f, 0.2f, 0.3f})
            clips.push_back(Level(level));
        // Two seconds, longer than the stretches the music tests step through, so the playback
        // time can be compared without a wrap.
        music = Level(0.5f, 96000);
        otherMusic = Level(0.25f, 96000);
        // 0.05 s, or three steps, so the digging loop has to wrap many times while it is tested.
        sand = Level(0.4f, 2400);
        Row(SoundType::EATEN, {clips[0].get(), clips[1].get(), clips[2].get()});
        Row(SoundType::BACKGROUND_MUSIC_MAIN_MENU, {music.get()});
        Row(SoundType::BACKGROUND_MUSIC_GAMEPLAY, {otherMusic.get()});
        Row(SoundType::SAND_SOUND, {sand.get()});
        service = harness.Create("AudioManager").AddComponent<SoundManager>();
        service->soundsData = &table;
    }

    // Appends a row even when the type already has one. The service points at this same table, so
    // a row added later in a test is seen without setting soundsData again.
    void Row(SoundType type, std::vector<AudioClip*> rowClips) {
        SoundClips row;
        row.soundName = type;
        for (AudioClip* c : rowClips)
            row.audioClip.emplace_back(c);
        table.audioList.push_back(row);
    }

    // The capture is interleaved stereo, two floats to a frame.
    std::size_t Frames() const { return module->captured().size() / 2; }
    // The left channel of the last frame mixed.
    float Last() const { return module->captured()[(Frames() - 1) * 2]; }

    testkit::Harness harness;
    engine::AudioModule* module = nullptr;
    SoundTable table;
    std::vector<std::unique_ptr<AudioClip>> clips;
    std::unique_ptr<AudioClip> music, otherMusic, sand;
    SoundManager* service = nullptr;
};

TEST_F(SoundManagerTest, ClipChoiceFollowsTheFirstRowWithClips) {
    struct Case {
        int index;
        AudioClip* expected;  // null: random
    };
    // An empty EATEN row is put ahead of the filled one, so the expected clips come out only if
    // the lookup passes over rows without clips.
    SoundTable withEmptyRow;
    withEmptyRow.audioList.push_back(SoundClips{SoundType::EATEN, {}});
    withEmptyRow.audioList.insert(withEmptyRow.audioList.end(), table.audioList.begin(),
                                  table.audioList.end());
    service->soundsData = &withEmptyRow;
    const Case cases[] = {
        {0, clips[0].get()},
        {1, clips[1].get()},
        {7, clips[2].get()},  // past the end: the last clip
    };
    for (const Case& c : cases)
        EXPECT_EQ(service->Clip(SoundType::EATEN, c.index), c.expected) << c.index;
    std::set<AudioClip*> picked;
    // With three equally likely clips, a hundred draws miss one of them with a chance below one in
    // 10^16, so this does not fail by bad luck.
    for (int i = 0; i < 100; ++i)
        picked.insert(service->Clip(SoundType::EATEN, -1));
    EXPECT_EQ(picked.size(), 3u) << "a random pick reaches every clip";
    EXPECT_EQ(picked.count(nullptr), 0u);
    EXPECT_EQ(service->Clip(SoundType::BOMB_BLAST, -1), nullptr) << "no row";
    // Besides being a case of its own, this detaches the service from the local table before that
    // table goes out of scope.
    service->soundsData = nullptr;
    EXPECT_EQ(service->Clip(SoundType::EATEN, 0), nullptr) << "no table";
}

TEST_F(SoundManagerTest, ASequencePlayPicksItsClipAndRandomPlaysUseEachClip) {
    service->PlaySound(nullptr, SoundType::EATEN, 0.0f, true, 7, false, 1.0f);
    harness.Step(1);
    EXPECT_FLOAT_EQ(Last(), 0.3f) << "index 7 of three clips plays the third";
    // Together with the step above that makes seven, one more than the clip's six, so nothing of
    // it is left to mix into the random plays.
    harness.Step(6);  // the one-shot of 0.1 s ends
    std::set<int> heard;
    for (int i = 0; i < 60; ++i) {
        service->PlaySound(SoundType::EATEN, 1.0f, 0.0f, false);
        // Seven steps let each six-step clip end before the next play. Looking back six steps from
        // there lands 800 frames after the play began, well inside the clip. Had nothing sounded,
        // a 0 would enter the set and fail the comparison.
        harness.Step(7);
        heard.insert(static_cast<int>(
            std::lround(module->captured()[(Frames() - 6 * kFramesPerStep) * 2] * 10)));
    }
    EXPECT_EQ(heard, (std::set<int>{1, 2, 3}));
}

TEST_F(SoundManagerTest, EffectsOverlapAtTheirVolumeAndADelayWaitsInScaledTime) {
    service->PlaySound(nullptr, SoundType::EATEN, 0.0f, true, 0, false, 0.5f);
    service->PlaySound(nullptr, SoundType::EATEN, 0.0f, true, 1, false, 0.5f);
    harness.Step(1);
    // 0.05 and 0.1 add up to 0.15: the second effect joins the first and does not cut it off.
    EXPECT_FLOAT_EQ(Last(), 0.5f * 0.1f + 0.5f * 0.2f);
    harness.Step(7);
    EXPECT_EQ(Last(), 0.0f);

    engine::Time::SetTimeScale(0.5f);
    service->PlaySound(nullptr, SoundType::EATEN, 0.5f, true, 2, false, 1.0f);
    const double asked = engine::Time::unscaledTimeAsDouble();
    // Steps until the delayed clip is heard. The limit of two unscaled seconds turns a play that
    // never comes into a failure instead of an endless loop.
    while (Last() == 0.0f && engine::Time::unscaledTimeAsDouble() < asked + 2.0)
        harness.Step(1);
    EXPECT_FLOAT_EQ(Last(), 0.3f);
    // A delay of 0.5 s at half speed takes 1 s of real time. The tolerance is one and a half
    // frames, since the start can only be noticed at a frame boundary.
    EXPECT_NEAR(engine::Time::unscaledTimeAsDouble() - asked, 1.0, 1.5 / 60.0)
        << "0.5 s of time at half speed";
    // The time scale is static state, so it is put back before the test ends.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(SoundManagerTest, ADelayedPlayWhoseSourceIsGoneEndsSilently) {
    engine::GameObject& other = harness.Create("Other");
    auto* source = other.AddComponent<engine::AudioSource>();
    service->PlaySound(source, SoundType::EATEN, 0.2f, true, 0, false, 1.0f);
    // The source goes while the 0.2 s delay is still running; the 0.5 s stepped next takes the
    // play well past its moment.
    engine::DestroyImmediate(&other);
    harness.StepSeconds(0.5);
    EXPECT_EQ(Last(), 0.0f);
    // Silence alone could come from a voice playing at no volume. Zero voices shows that the play
    // was dropped and not moved to another source.
    EXPECT_EQ(module->mixer().activeVoices(), 0);
}

TEST_F(SoundManagerTest, MusicFollowsTheSceneAcrossLoadsAndTheSameClipDoesNotRestart) {
    service->PlayBGSound(SoundType::BACKGROUND_MUSIC_MAIN_MENU);
    EXPECT_EQ(service->background, SoundType::BACKGROUND_MUSIC_MAIN_MENU);
    // 30 steps are 0.5 s of playback, far enough in for a restart to show.
    harness.Step(30);
    const float before = service->m_MusicAudioSource->time();
    EXPECT_NEAR(before, 0.5f, 1e-3f);
    ASSERT_TRUE(harness.LoadScene("MainMenu"));
    // Fatal, because the lines after it go on using the pointer taken before the load.
    ASSERT_EQ(SoundManager::Instance(), service) << "the service persists";
    service->PlayBGSound(SoundType::BACKGROUND_MUSIC_MAIN_MENU);
    harness.Step(6);
    // Six steps add 0.1 s, so the time reads about 0.6. Music started afresh would read 0.1.
    EXPECT_NEAR(service->m_MusicAudioSource->time(), before + 0.1f, 1e-3f) << "not restarted";
    EXPECT_FLOAT_EQ(Last(), 0.5f * 0.22f) << "music plays at 0.22";

    service->PlayBGSound(SoundType::BACKGROUND_MUSIC_GAMEPLAY);
    harness.Step(1);
    EXPECT_EQ(service->m_MusicAudioSource->clip(), otherMusic.get());
    // A different clip begins at its own start: one step in, the time is one frame and not the
    // position of the music before it.
    EXPECT_NEAR(service->m_MusicAudioSource->time(), 1.0f / 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Last(), 0.25f * 0.22f);

    service->PlayBGSound(SoundType::BOMB_BLAST);  // no clip: nothing changes
    EXPECT_EQ(service->background, SoundType::BACKGROUND_MUSIC_GAMEPLAY);
    service->PlayOrStopMusic(false, SoundType::BACKGROUND_MUSIC_GAMEPLAY);
    EXPECT_FALSE(service->m_MusicAudioSource->isPlaying());
}

TEST_F(SoundManagerTest, TheDiggingLoopRunsUnbrokenAndStops012SecondsAfterTheLastDig) {
    // A scale of 0 is a paused game. The loop must run and stop the same there, so its deadline
    // has to count unscaled time.
    for (float scale : {1.0f, 0.0f}) {
        engine::Time::SetTimeScale(scale);
        module->StopCapture();
        harness.Step(1);
        const std::size_t start = Frames();
        module->StartCapture();
        double lastDig = 0;
        for (int f = 0; f < 40; ++f) {
            service->PlaySoundSandOnly();
            // Taken before the step, so the measured wait covers the whole frame that follows the
            // last dig.
            lastDig = engine::Time::unscaledTimeAsDouble();
            harness.Step(1);
            ASSERT_TRUE(service->m_SFXSandAudioSource->isPlaying()) << "frame " << f;
        }
        // One loop, never restarted: 40 frames of the 0.05 s clip at 0.25 without a gap.
        for (std::size_t i = start; i < Frames(); ++i)
            ASSERT_FLOAT_EQ(module->captured()[i * 2], 0.4f * 0.25f) << "scale " << scale;
        // No more digs are reported from here, so the loop runs into its deadline. Seven frames
        // make 0.1167 s, still short of 0.12; the eighth makes 0.1333 s, the only frame time
        // between the two bounds below.
        while (service->m_SFXSandAudioSource->isPlaying())
            harness.Step(1);
        const double stopped = engine::Time::unscaledTimeAsDouble() - lastDig;
        EXPECT_GT(stopped, 0.12) << "scale " << scale;
        EXPECT_LT(stopped, 0.12 + 1.0 / 60.0)
            << "the first frame past the deadline, scale " << scale;
        harness.Step(1);
        EXPECT_EQ(Last(), 0.0f) << "scale " << scale;
    }
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(SoundManagerTest,
       TheEffectsSwitchSilencesEffectsAndSandButNotMusicAndTheMusicSwitchTheReverse) {
    service->PlayBGSound(SoundType::BACKGROUND_MUSIC_MAIN_MENU);
    service->PlaySoundSandOnly();
    harness.Step(1);
    service->SetSound(false);
    // The default passed is 1, so reading 0 proves that the switch was stored and not merely
    // absent.
    EXPECT_EQ(engine::Prefs::GetInt("Recovery.SFX.Enabled", 1), 0);
    // Three ways to make a sound, by type, by clip and by digging, are tried with the switch off.
    // One that got through would add to the music's level below.
    service->PlaySound(SoundType::EATEN, 1.0f, 0.0f, false);
    service->PlaySound(clips[0].get(), 1.0f);
    service->PlaySoundSandOnly();
    harness.Step(1);
    harness.Step(1);  // past the mute's short fade
    EXPECT_TRUE(service->m_SFXSandAudioSource->mute());
    EXPECT_FLOAT_EQ(Last(), 0.5f * 0.22f) << "only the music is heard";

    service->SetSound(true);
    harness.StepSeconds(0.2);  // the digging loop runs out
    // Music was on, so the toggle turns it off. It must not stop the source, so that the music can
    // be heard again by unmuting.
    service->ToggleMusic();
    EXPECT_EQ(engine::Prefs::GetInt("Recovery.Music.Enabled", 1), 0);
    service->PlaySound(nullptr, SoundType::EATEN, 0.0f, true, 2, false, 1.0f);
    harness.Step(2);
    EXPECT_FALSE(service->isMusicOn);
    EXPECT_TRUE(service->m_MusicAudioSource->mute());
    EXPECT_TRUE(service->m_MusicAudioSource->isPlaying()) << "muted, not stopped";
    EXPECT_FLOAT_EQ(Last(), 0.3f) << "the effect alone";

    // A switch stored by someone else is followed within a frame.
    engine::Prefs::SetInt("Recovery.Music.Enabled", 1);
    harness.Step(1);
    EXPECT_TRUE(service->isMusicOn);
    EXPECT_FALSE(service->m_MusicAudioSource->mute());
}

TEST_F(SoundManagerTest, ASecondServiceDestroysItsOwnObjectAndTheFirstStays) {
    engine::GameObject& second = harness.Create("AudioManager2");
    second.AddComponent<SoundManager>();
    // Gives the second object a frame in which to remove itself before it is looked up by name.
    harness.Step(1);
    EXPECT_EQ(SoundManager::Instance(), service);
    EXPECT_EQ(engine::GameObject::Find("AudioManager2"), nullptr);
    // Music, effects and sand have a source each. More than three would mean that the rejected
    // service had added its own here.
    EXPECT_EQ(service->GetComponents<engine::AudioSource>().size(), 3u);
    EXPECT_FLOAT_EQ(service->m_SFXSandAudioSource->volume(), 0.25f);
    EXPECT_TRUE(service->m_MusicAudioSource->loop());
    EXPECT_FALSE(service->m_SFXAudioSource->playOnAwake());
    // Once the real service is gone the instance must read null, not a dangling pointer.
    engine::DestroyImmediate(&service->gameObject());
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

TEST_F(SoundManagerTest, WarmingLoadsEveryClipThatIsNotLoadedYet) {
    // Open leaves the samples unread, unlike Create, which is given them. The check before warming
    // makes sure that the later Loaded state comes from the warming itself.
    auto lazy = AudioClip::Open(testkit::Harness::DefaultContentRoot() + "/sounds/pop_out.ogg");
    Row(SoundType::POP_OUT, {lazy.get()});
    EXPECT_EQ(lazy->loadState(), engine::AudioDataLoadState::Unloaded);
    service->WarmGameplayAudio();
    EXPECT_EQ(lazy->loadState(), engine::AudioDataLoadState::Loaded);
}

}  // namespace
