// Every shipped level played twice from its winning script reaches the same state at every
// 60th frame, and a recording of a run replays to it.
#include <gtest/gtest.h>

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

// The winning script of a shipped level, or nothing when it has none yet.
std::string WinScript(int levelIndex) {
    const std::string path = testkit::Harness::DefaultContentRoot() + "/input/level" +
                             std::to_string(levelIndex + 1) + "_win.json";
    return std::filesystem::exists(path) ? ReadText(path) : std::string();
}

int ShippedLevelCount() {
    game::RecoverySession::ResetStatics();
    testkit::Harness harness{testkit::Harness::Options{testkit::Harness::DefaultContentRoot()}};
    EXPECT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(2);
    return game::RecoverySession::LevelCount();
}

TEST(DeterminismTest, EveryShippedLevelPlaysTheSameTwice) {
    const int levels = ShippedLevelCount();
    ASSERT_GT(levels, 0);
    for (int i = 0; i < levels; ++i) {
        const std::string script = WinScript(i);
        const std::vector<std::uint64_t> first = Play(i, script);
        const std::vector<std::uint64_t> second = Play(i, script);
        ASSERT_EQ(first.size(), static_cast<std::size_t>(kFrames / 60));
        EXPECT_EQ(first, second) << "level " << i + 1;
        // The hash follows the play: the level moves on from frame to frame.
        EXPECT_NE(first.front(), first.back()) << "level " << i + 1;
    }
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
