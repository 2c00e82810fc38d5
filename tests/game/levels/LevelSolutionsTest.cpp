#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/RunReport.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/session/SessionFixture.h"

namespace {

// One shipped level played from its first frame with an authored input script.
struct Solution {
    int levelIndex;
    const char* script;  // below content/
    const char* outcome;
    int frames;
};

std::ostream& operator<<(std::ostream& os, const Solution& s) {
    return os << "Level" << s.levelIndex + 1 << " " << s.script;
}

// Plays the shipped Gameplay scene headless with an input script, the way the program does.
class LevelSolutionsTest : public sessiontest::SessionTest,
                           public ::testing::WithParamInterface<Solution> {
protected:
    LevelSolutionsTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}

    // The value of a headless report field; "missing" (and a failure) when there is none.
    static engine::RunReport::Value Report(const std::string& key) {
        for (const engine::RunReport::Field& f : engine::RunReport::fields()) {
            if (f.key == key) return f.read();
        }
        ADD_FAILURE() << "no report field " << key;
        return std::string("missing");
    }
};

TEST_P(LevelSolutionsTest, TheScriptReachesItsOutcome) {
    const Solution& s = GetParam();
    std::string error;
    std::optional<engine::InputScript> script =
        engine::InputScript::Load(testkit::Harness::DefaultContentRoot() + "/" + s.script, error);
    ASSERT_TRUE(script.has_value()) << error;
    engine::Engine::AddModule(std::make_unique<engine::InputScriptPlayer>(std::move(*script)));
    engine::Prefs::SetInt("Recovery.Level", s.levelIndex);
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(s.frames);
    EXPECT_EQ(std::get<std::string>(Report("LevelName")),
              "Level" + std::to_string(s.levelIndex + 1));
    EXPECT_EQ(std::get<std::string>(Report("Outcome")), s.outcome);
}

// Every shipped level has a winning script and none is decided without input; the frames leave
// a little room after the last meal or death of today's layouts.
// The hazard levels: each won by its script and lost by a careless stroke.
INSTANTIATE_TEST_SUITE_P(HazardLevels, LevelSolutionsTest,
                         ::testing::Values(
                             // a bomb in the way
                             Solution{5, "input/level6_win.json", "Complete", 400},
                             Solution{5, "input/level6_lose.json", "Failed", 400},
                             // bombs that set each other off
                             Solution{6, "input/level7_win.json", "Complete", 400},
                             Solution{6, "input/level7_lose.json", "Failed", 400},
                             // a brick floor blown open
                             Solution{7, "input/level8_win.json", "Complete", 500},
                             Solution{7, "input/level8_lose.json", "Failed", 400},
                             // bricks under the shaft
                             Solution{8, "input/level9_win.json", "Complete", 520},
                             Solution{8, "input/level9_lose.json", "Failed", 400},
                             // a creeper that sees the ball
                             Solution{9, "input/level10_win.json", "Complete", 400},
                             Solution{9, "input/level10_lose.json", "Failed", 400},
                             // two creepers
                             Solution{10, "input/level11_win.json", "Complete", 400},
                             Solution{10, "input/level11_lose.json", "Failed", 400},
                             // a bee from below
                             Solution{11, "input/level12_win.json", "Complete", 300},
                             Solution{11, "input/level12_lose.json", "Failed", 700},
                             // two bees
                             Solution{12, "input/level13_win.json", "Complete", 400},
                             Solution{12, "input/level13_lose.json", "Failed", 700},
                             // a fan under the ball
                             Solution{13, "input/level14_win.json", "Complete", 500},
                             Solution{13, "input/level14_lose.json", "Failed", 400},
                             // a fan's wind in the way
                             Solution{14, "input/level15_win.json", "Complete", 450},
                             Solution{14, "input/level15_lose.json", "Failed", 400},
                             // a tunnel
                             Solution{15, "input/level16_win.json", "Complete", 400},
                             Solution{15, "input/level16_lose.json", "Failed", 400},
                             // two tunnels
                             Solution{16, "input/level17_win.json", "Complete", 500},
                             Solution{16, "input/level17_lose.json", "Failed", 500},
                             // an arc across the middle
                             Solution{17, "input/level18_win.json", "Complete", 400},
                             Solution{17, "input/level18_lose.json", "Failed", 400},
                             // a tilted arc
                             Solution{18, "input/level19_win.json", "Complete", 450},
                             Solution{18, "input/level19_lose.json", "Failed", 450},
                             // tunnel, bomb and creeper
                             Solution{19, "input/level20_win.json", "Complete", 500},
                             Solution{19, "input/level20_lose.json", "Failed", 400},
                             // fan, arc and bee
                             Solution{20, "input/level21_win.json", "Complete", 500},
                             Solution{20, "input/level21_lose.json", "Failed", 400},
                             // bomb, arc and bee
                             Solution{21, "input/level22_win.json", "Complete", 450},
                             Solution{21, "input/level22_lose.json", "Failed", 400}));

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelSolutionsTest,
                         ::testing::Values(Solution{0, "input/level1_win.json", "Complete", 200},
                                           Solution{0, "input/level1_lose.json", "Failed", 200},
                                           Solution{1, "input/level2_win.json", "Complete", 300},
                                           Solution{2, "input/level3_win.json", "Complete", 300},
                                           Solution{3, "input/level4_win.json", "Complete", 450},
                                           // The ball has grown twice when it comes to rest
                                           // beside the last two enemies, a sand ridge between.
                                           Solution{3, "input/level4_grown_ball.json", "Complete",
                                                    600},
                                           Solution{4, "input/level5_win.json", "Complete", 320},
                                           Solution{4, "input/level5_lose.json", "Failed", 300},
                                           Solution{0, "input/idle.json", "Playing", 450},
                                           Solution{1, "input/idle.json", "Playing", 450},
                                           Solution{2, "input/idle.json", "Playing", 450},
                                           Solution{3, "input/idle.json", "Playing", 450},
                                           Solution{4, "input/idle.json", "Playing", 450}));

}  // namespace
