#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RunReport.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/levels/LevelList.h"
#include "tests/game/session/SessionFixture.h"

namespace {

// One shipped level, named by its template, played from its first frame with an authored input
// script.
struct Solution {
    const char* level;
    const char* script;  // below content/
    const char* outcome;
    int frames;
    // Stored before the game starts: booster counts and unlock flags, for one.
    std::vector<std::pair<const char*, int>> prefs = {};
};

std::ostream& operator<<(std::ostream& os, const Solution& s) {
    return os << s.level << " " << s.script;
}

// "Level6_win" for input/level6_win.json on Level6, "Level1_idle" for input/idle.json.
std::string CaseName(const ::testing::TestParamInfo<Solution>& info) {
    std::string stem = info.param.script;
    stem = stem.substr(stem.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    std::string prefix = info.param.level;
    for (char& c : prefix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (stem.rfind(prefix + "_", 0) == 0) stem = stem.substr(prefix.size() + 1);
    return std::string(info.param.level) + "_" + stem;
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

    // Plays s from its level's first frame and checks the level and the outcome it reaches.
    void Play(const Solution& s) {
        std::string error;
        std::optional<engine::InputScript> script = engine::InputScript::Load(
            testkit::Harness::DefaultContentRoot() + "/" + s.script, error);
        ASSERT_TRUE(script.has_value()) << error;
        engine::Engine::AddModule(std::make_unique<engine::InputScriptPlayer>(std::move(*script)));
        const int index = leveltest::ShippedLevelIndex(s.level);
        ASSERT_GE(index, 0) << s.level << " is not in the level list";
        engine::Prefs::SetInt("Recovery.Level", index);
        for (const auto& [key, value] : s.prefs)
            engine::Prefs::SetInt(key, value);
        ASSERT_TRUE(harness.StartGame("Gameplay"));
        harness.Step(s.frames);
        EXPECT_EQ(std::get<std::string>(Report("LevelName")), s.level);
        EXPECT_EQ(std::get<std::string>(Report("Outcome")), s.outcome);
    }
};

TEST_P(LevelSolutionsTest, TheScriptReachesItsOutcome) {
    Play(GetParam());
}

// A booster level's winning taps with none of its booster owned and no advert provider: the
// press starts nothing, so the way stays shut.
class BoosterLevelTest : public LevelSolutionsTest {};

TEST_F(BoosterLevelTest, WithoutTheBoosterTheWinningScriptDoesNotWin) {
    Play({"SandBooster1",
          "input/sandbooster1_win.json",
          "Playing",
          520,
          {{"SandBoosterCount", 0}, {"SandBooster", 1}}});
}

// The campaign in play order: every level is won by its script and, where a careless stroke
// should lose, lost by another; none is decided without input. The frames leave a little room
// after the last meal or death.
const Solution kSolutions[] = {
    // the tutorial: one stroke down to the meal
    {"Level1", "input/level1_win.json", "Complete", 200},
    {"Level1", "input/level1_lose.json", "Failed", 200},
    {"Level1", "input/idle.json", "Playing", 450},
    // a bend past the first meal to the second
    {"Level2", "input/level2_win.json", "Complete", 300},
    {"Level2", "input/idle.json", "Playing", 450},
    // two balls either side of a stone
    {"Level3", "input/level3_win.json", "Complete", 300},
    {"Level3", "input/idle.json", "Playing", 450},
    // a rope holds a meal above the ball
    {"Level4", "input/level4_win.json", "Complete", 450},
    // The ball has grown when it comes to rest short of the last enemy, a sand ridge between: a
    // second stroke across the ridge lets it roll on.
    {"Level4", "input/level4_grown_ball.json", "Complete", 600},
    {"Level4", "input/idle.json", "Playing", 450},
    // five meals in a column, spikes across the way
    {"Level5", "input/level5_win.json", "Complete", 320},
    {"Level5", "input/level5_lose.json", "Failed", 300},
    {"Level5", "input/idle.json", "Playing", 450},
    // three balls, a meal for each, spikes under the middle one
    {"Level26", "input/level26_win.json", "Complete", 450},
    {"Level26", "input/level26_lose.json", "Failed", 450},
    // each meal's growth hole opens the way to the next; one grows onto spikes
    {"Level25", "input/level25_win.json", "Complete", 450},
    {"Level25", "input/level25_lose.json", "Failed", 450},
    // a stone shelf: the gap on the left drops onto spikes
    {"Level23", "input/level23_win.json", "Complete", 450},
    {"Level23", "input/level23_lose.json", "Failed", 450},
    // a stone roof over the meal
    {"Level24", "input/level24_win.json", "Complete", 500},
    {"Level24", "input/level24_lose.json", "Failed", 450},
    // The booster levels, played from one of their booster, unlocked; the careless scripts dig
    // the same way (or a tempting one) without it.
    // a wall of sand hurdles across the field
    {"SandBooster1",
     "input/sandbooster1_win.json",
     "Complete",
     520,
     {{"SandBoosterCount", 1}, {"SandBooster", 1}}},
    {"SandBooster1", "input/sandbooster1_careless.json", "Playing", 450},
    // a bomb in the way
    {"Level6", "input/level6_win.json", "Complete", 400},
    {"Level6", "input/level6_lose.json", "Failed", 400},
    // bombs that set each other off
    {"Level7", "input/level7_win.json", "Complete", 400},
    {"Level7", "input/level7_lose.json", "Failed", 400},
    // a narrow way between two bombs
    {"Level29", "input/level29_win.json", "Complete", 450},
    {"Level29", "input/level29_lose.json", "Failed", 450},
    // a stone pillar splits the way: a bomb left, the meal right
    {"Level34", "input/level34_win.json", "Complete", 450},
    {"Level34", "input/level34_lose.json", "Failed", 400},
    // a brick floor blown open
    {"Level8", "input/level8_win.json", "Complete", 500},
    {"Level8", "input/level8_lose.json", "Failed", 400},
    // bricks under the shaft
    {"Level9", "input/level9_win.json", "Complete", 520},
    {"Level9", "input/level9_lose.json", "Failed", 400},
    // a gap beside the hurdles drops onto spikes
    {"SandBooster2",
     "input/sandbooster2_win.json",
     "Complete",
     520,
     {{"SandBoosterCount", 1}, {"SandBooster", 1}}},
    {"SandBooster2", "input/sandbooster2_lose.json", "Failed", 400},
    // a creeper that sees the ball
    {"Level10", "input/level10_win.json", "Complete", 400},
    {"Level10", "input/level10_lose.json", "Failed", 400},
    // two creepers
    {"Level11", "input/level11_win.json", "Complete", 400},
    {"Level11", "input/level11_lose.json", "Failed", 400},
    // a bee from below
    {"Level12", "input/level12_win.json", "Complete", 300},
    {"Level12", "input/level12_lose.json", "Failed", 700},
    // two bees
    {"Level13", "input/level13_win.json", "Complete", 400},
    {"Level13", "input/level13_lose.json", "Failed", 700},
    // a fan under the ball
    {"Level14", "input/level14_win.json", "Complete", 500},
    {"Level14", "input/level14_lose.json", "Failed", 400},
    // a fan's wind in the way
    {"Level15", "input/level15_win.json", "Complete", 450},
    {"Level15", "input/level15_lose.json", "Failed", 400},
    // a tunnel
    {"Level16", "input/level16_win.json", "Complete", 400},
    {"Level16", "input/level16_lose.json", "Failed", 400},
    // two tunnels
    {"Level17", "input/level17_win.json", "Complete", 500},
    {"Level17", "input/level17_lose.json", "Failed", 500},
    // a tunnel past spikes; dig on from its exit to two meals
    {"Level27", "input/level27_win.json", "Complete", 500},
    {"Level27", "input/level27_lose.json", "Failed", 400},
    // two balls, two tunnels crossing over
    {"Level33", "input/level33_win.json", "Complete", 500},
    // an arc across the middle
    {"Level18", "input/level18_win.json", "Complete", 400},
    {"Level18", "input/level18_lose.json", "Failed", 400},
    // a tilted arc
    {"Level19", "input/level19_win.json", "Complete", 450},
    {"Level19", "input/level19_lose.json", "Failed", 450},
    // an arc across the field
    {"ShieldBooster1",
     "input/shieldbooster1_win.json",
     "Complete",
     400,
     {{"ShieldBoosterCount", 1}, {"Shield", 1}}},
    {"ShieldBooster1", "input/shieldbooster1_lose.json", "Failed", 400},
    // two balls beside an arc
    {"Level28", "input/level28_win.json", "Complete", 450},
    {"Level28", "input/level28_lose.json", "Failed", 450},
    // an arc across the whole field; the tunnel gets under it
    {"Level32", "input/level32_win.json", "Complete", 450},
    {"Level32", "input/level32_lose.json", "Failed", 400},
    // a meal in a stone cage
    {"MagnetBooster1",
     "input/magnetbooster1_win.json",
     "Complete",
     240,
     {{"MagnetBoosterCount", 1}, {"Magnet", 1}}},
    {"MagnetBooster1", "input/magnetbooster1_careless.json", "Playing", 400},
    {"MagnetBooster1", "input/magnetbooster1_lose.json", "Failed", 400},
    // two meals in hurdle cages
    {"SandBooster3",
     "input/sandbooster3_win.json",
     "Complete",
     600,
     {{"SandBoosterCount", 1}, {"SandBooster", 1}}},
    {"SandBooster3", "input/sandbooster3_careless.json", "Playing", 450},
    // fan, arc and bee
    {"Level21", "input/level21_win.json", "Complete", 500},
    {"Level21", "input/level21_lose.json", "Failed", 400},
    // bomb, arc and bee
    {"Level22", "input/level22_win.json", "Complete", 450},
    {"Level22", "input/level22_lose.json", "Failed", 400},
    // tunnel, bomb and creeper
    {"Level20", "input/level20_win.json", "Complete", 500},
    {"Level20", "input/level20_lose.json", "Failed", 400},
    // two balls, three meals: a chain of growth holes and spikes
    {"Level31", "input/level31_win.json", "Complete", 450},
    {"Level31", "input/level31_lose.json", "Failed", 450},
    // a tunnel onto a stone slide over a bomb
    {"Level30", "input/level30_win.json", "Complete", 550},
    {"Level30", "input/level30_lose.json", "Failed", 450},
    // a meal, a tunnel, the far meal; spikes below, a bomb beside
    {"Level35", "input/level35_win.json", "Complete", 600},
    {"Level35", "input/level35_lose.json", "Failed", 450},
};

INSTANTIATE_TEST_SUITE_P(Campaign, LevelSolutionsTest, ::testing::ValuesIn(kSolutions), CaseName);

// Every level the controller lists has a winning row above, and every row names a listed level.
TEST(LevelSolutionsTable, CoversTheLevelList) {
    const std::vector<std::string>& levels = leveltest::ShippedLevels();
    ASSERT_FALSE(levels.empty());
    for (const std::string& name : levels) {
        bool won = false;
        for (const Solution& s : kSolutions)
            won = won || (name == s.level && std::string(s.outcome) == "Complete");
        EXPECT_TRUE(won) << name << " has no winning script";
    }
    for (const Solution& s : kSolutions)
        EXPECT_GE(leveltest::ShippedLevelIndex(s.level), 0) << s.level << " is not listed";
}

}  // namespace
