// Every shipped level played twice from its winning script reaches the same state at every
// 60th frame, and a recording of a run replays to it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/InputScriptRecorder.h"
#include "engine/prefs/Prefs.h"
#include "game/session/RecoverySession.h"
#include "game/session/StateHash.h"
#include "tests/game/levels/LevelList.h"
#include "tests/game/session/SessionFixture.h"

namespace {

constexpr int kFrames = 480;

// The state hash every 60th frame of one level played from a script (text, or none).
std::vector<std::uint64_t> Play(int levelIndex, const std::string& scriptText,
                                std::string* recording = nullptr) {
    game::RecoverySession::ResetStatics();
    testkit::Harness harness{testkit::Harness::Options{testkit::Harness::DefaultContentRoot()}};
    if (!scriptText.empty()) {
        std::string error;
        std::optional<engine::InputScript> script =
            engine::InputScript::Parse(scriptText, "script.json", error);
        EXPECT_TRUE(script.has_value()) << error;
        if (script)
            engine::Engine::AddModule(
                std::make_unique<engine::InputScriptPlayer>(std::move(*script)));
    }
    if (recording != nullptr)
        engine::Engine::AddModule(std::make_unique<engine::InputScriptRecorder>());
    engine::Prefs::SetInt("Recovery.Level", levelIndex);
    EXPECT_TRUE(harness.StartGame("Gameplay"));
    std::vector<std::uint64_t> hashes;
    for (int f = 1; f <= kFrames; ++f) {
        harness.Step();
        if (f % 60 == 0) hashes.push_back(game::StateHash::Compute());
    }
    if (recording != nullptr)
        *recording = engine::Engine::GetModule<engine::InputScriptRecorder>()->Text();
    return hashes;
}

std::string ReadText(const std::string& path) {
    std::string error;
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The winning script of a shipped level (input/level6_win.json for the template Level6), or
// nothing when it has none yet.
std::string WinScript(int levelIndex) {
    const std::vector<std::string>& names = leveltest::ShippedLevels();
    if (levelIndex < 0 || levelIndex >= static_cast<int>(names.size())) return std::string();
    std::string stem = names[static_cast<std::size_t>(levelIndex)];
    for (char& c : stem)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path =
        testkit::Harness::DefaultContentRoot() + "/input/" + stem + "_win.json";
    return std::filesystem::exists(path) ? ReadText(path) : std::string();
}

// One test per listed level, so that they spread over parallel runs.
class LevelDeterminismTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelDeterminismTest, PlaysTheSameTwice) {
    const int index = leveltest::ShippedLevelIndex(GetParam());
    ASSERT_GE(index, 0);
    const std::string script = WinScript(index);
    const std::vector<std::uint64_t> first = Play(index, script);
    const std::vector<std::uint64_t> second = Play(index, script);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kFrames / 60));
    EXPECT_EQ(first, second);
    // The hash follows the play: the level moves on from frame to frame.
    EXPECT_NE(first.front(), first.back());
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelDeterminismTest,
                         ::testing::ValuesIn(leveltest::ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& level) {
                             return level.param;
                         });

// The level list the tests read is the one the game plays.
TEST(DeterminismTest, TheListedLevelsAreTheOnesThatPlay) {
    game::RecoverySession::ResetStatics();
    testkit::Harness harness{testkit::Harness::Options{testkit::Harness::DefaultContentRoot()}};
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(2);
    EXPECT_EQ(game::RecoverySession::LevelCount(),
              static_cast<int>(leveltest::ShippedLevels().size()));
}

TEST(DeterminismTest, ARecordedRunReplaysToTheSameStates) {
    std::string recording;
    const std::vector<std::uint64_t> played = Play(0, WinScript(0), &recording);
    EXPECT_TRUE(game::RecoverySession::Complete());
    const std::vector<std::uint64_t> replayed = Play(0, recording);
    EXPECT_EQ(played, replayed);
    EXPECT_TRUE(game::RecoverySession::Complete());
    // The same run with its stroke starting a few pixels aside is told apart.
    std::string moved = recording;
    const std::size_t at = moved.find("\"x\": 250");
    ASSERT_NE(at, std::string::npos);
    moved.replace(at, 8, "\"x\": 256");
    EXPECT_NE(Play(0, moved), played);
}

}  // namespace
