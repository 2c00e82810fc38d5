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
