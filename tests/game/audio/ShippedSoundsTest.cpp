// The shipped sound table and its clips, judged the way a listener would: every sound the
// game plays exists, nothing clips, one-shots end at rest, loops wrap without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "game/audio/SoundTable.h"
#include "testing/Harness.h"

namespace {

using game::SoundType;

// Returns the first row of the type that has clips, skipping empty rows, or null when there is
// none. The pointer leads into the table's own list, so it holds only while that list is
// unchanged.
const game::SoundClips* RowOf(const game::SoundTable& table, SoundType type) {
    for (const game::SoundClips& row : table.audioList) {
        if (row.soundName == type && !row.audioClip.empty()) return &row;
    }
    return nullptr;
}

// Reduces a clip to one value per sample frame so that the checks need not know about channels.
// Stereo data is interleaved and averaged: left 0.4 and right 0.2 give 0.3. A mono clip is copied
// as it is.
std::vector<float> Mono(const engine::AudioClip& clip) {
    std::vector<float> all(static_cast<std::size_t>(clip.samples() * clip.channels()));
    clip.GetData(all, 0);
    std::vector<float> mono(static_cast<std::size_t>(clip.samples()));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = clip.channels() == 2 ? 0.5f * (all[2 * i] + all[2 * i + 1]) : all[i];
    }
    return mono;
}

// The largest distance from zero in either direction, so -0.8 counts as 0.8. An empty vector gives
// 0.
float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

class ShippedSoundsTest : public testing::Test {
protected:
    // Loading errors are added as non-fatal failures, so each one is reported. The table can still
    // be null afterwards, which is why the tests assert it before using it.
    ShippedSoundsTest() {
        std::vector<engine::ContentError> errors;
        table = engine::Resources::LoadWithErrors<game::SoundTable>("RecoveredSounds", errors);
        for (const engine::ContentError& e : errors)
            ADD_FAILURE() << e.ToString();
    }
    testkit::Harness harness;
    game::SoundTable* table = nullptr;
};

TEST_F(ShippedSoundsTest, EverySoundTheGamePlaysHasClipsAndVariedOnesHaveSeveral) {
    ASSERT_NE(table, nullptr);
    struct Case {
        SoundType type;
        std::size_t atLeast;
    };
    const Case cases[] = {
        {SoundType::SAND_SOUND, 3},  // heard all the time while digging
        {SoundType::BUTTON_CLICK, 3},
        {SoundType::EATEN, 3},  // every meal
        {SoundType::PLAYER_HAPPY, 2},
        {SoundType::BACKGROUND_MUSIC_GAMEPLAY, 1},
        {SoundType::BACKGROUND_MUSIC_MAIN_MENU, 1},
        {SoundType::LEVEL_COMPLETE, 1},
        {SoundType::LEVEL_FAILED, 1},
        {SoundType::ENEMEY_SCARED, 1},
        {SoundType::BOMB_BLAST, 1},
        {SoundType::POWER_MAGNET, 1},
        {SoundType::POP_IN, 1},
        {SoundType::POP_OUT, 1},
    };
    for (const Case& c : cases) {
        const game::SoundClips* row = RowOf(*table, c.type);
        // Fatal, because the lines below dereference the row. The enum's number is printed to tell
        // which case failed.
        ASSERT_NE(row, nullptr) << static_cast<int>(c.type);
        EXPECT_GE(row->audioClip.size(), c.atLeast) << static_cast<int>(c.type);
        for (const auto& clip : row->audioClip)
            EXPECT_NE(clip.get(), nullptr) << static_cast<int>(c.type);
    }
}

TEST_F(ShippedSoundsTest, ClipsAreClearOfClippingAndOneShotsStartAndEndAtRest) {
    ASSERT_NE(table, nullptr);
    for (const game::SoundClips& row : table->audioList) {
        // Looping clips are held to the peak limits only. They need not start or end near zero,
        // since their last sample runs on into their first.
        const bool loops = row.soundName == SoundType::SAND_SOUND ||
                           row.soundName == SoundType::BACKGROUND_MUSIC_GAMEPLAY ||
                           row.soundName == SoundType::BACKGROUND_MUSIC_MAIN_MENU;
        for (const auto& ref : row.audioClip) {
            const engine::AudioClip& clip = *ref.get();
            const std::vector<float> v = Mono(clip);
            const float peak = Peak(v);
            EXPECT_LT(peak, 0.9f) << clip.name() << ": headroom below the soft clip";
            EXPECT_GT(peak, 0.3f) << clip.name() << ": loud enough to be heard at its volume";
            if (loops) continue;
            EXPECT_LE(clip.length(), 2.0f) << clip.name() << ": effects are short";
            // The end is held ten times tighter than the start: a sound that stops at a level away
            // from zero jumps to silence, which is heard as a click.
            EXPECT_LT(std::fabs(v.back()), 0.01f) << clip.name() << " ends with a click";
            EXPECT_LT(std::fabs(v.front()), 0.1f) << clip.name() << " starts with a jump";
        }
    }
}

TEST_F(ShippedSoundsTest, LoopsWrapWithoutAClickAndMusicLastsWholeBars) {
    ASSERT_NE(table, nullptr);
    struct Case {
        SoundType type;
        double seconds;  // 0: any length
    };
    // At 48000 samples a second, 32 beats at 120 last 16 s, or 768000 samples, and 32 beats at 90
    // last 21.33 s, or 1024000 samples.
    const Case cases[] = {
        {SoundType::SAND_SOUND, 0.0},
        {SoundType::BACKGROUND_MUSIC_GAMEPLAY, 32 * 60.0 / 120.0},  // eight bars at 120
        {SoundType::BACKGROUND_MUSIC_MAIN_MENU, 32 * 60.0 / 90.0},  // eight bars at 90
    };
    for (const Case& c : cases) {
        for (const auto& ref : RowOf(*table, c.type)->audioClip) {
            const engine::AudioClip& clip = *ref.get();
            if (c.seconds > 0) {
                // The length must match to the sample, since any surplus or shortfall would shift
                // the beat a little more on each pass. Rounding is needed because 32 * 60 / 90 has
                // no exact binary value.
                EXPECT_EQ(clip.samples(), static_cast<int>(std::lround(c.seconds * 48000)))
                    << clip.name();
            }
            // The step across the wrap is no larger than the steps the sound itself makes.
            const std::vector<float> v = Mono(clip);
            std::vector<float> steps;
            for (std::size_t i = 1; i < v.size(); ++i)
                steps.push_back(std::fabs(v[i] - v[i - 1]));
            std::sort(steps.begin(), steps.end());
            // The step that 99.9 percent of the steps stay at or below, not the maximum, so a few
            // stray jumps inside the clip cannot excuse a click at the wrap. With 48000 samples
            // there are 47999 steps, and index 47951 leaves 47 above it. Multiplying first
            // matters, as 999 / 1000 is 0 in integers.
            const float usual = steps[steps.size() * 999 / 1000];
            EXPECT_LE(std::fabs(v.front() - v.back()), usual) << clip.name();
        }
    }
}

}  // namespace
