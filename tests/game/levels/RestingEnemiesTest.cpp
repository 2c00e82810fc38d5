// Enemies left in their start holes come to rest and fall asleep, so that an idle level costs
// no simulation: shipped levels played without input.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/levels/LevelList.h"
#include "tests/game/session/SessionFixture.h"

namespace {

// Within this many seconds of the level's start every resting enemy sleeps.
constexpr float kSleepWithin = 6.0f;

// Levels that take longer (seconds; 0: not yet asleep at all), and why.
struct Slower {
    float seconds;
    const char* why;
};
const std::map<std::string, Slower>& SlowerLevels() {
    static const std::map<std::string, Slower> levels = {
        {"Level5", {8.0f, "five enemies piled in one pit settle together"}},
    };
    return levels;
}

class RestingEnemiesTest : public sessiontest::SessionTest,
                           public ::testing::WithParamInterface<std::string> {
protected:
    RestingEnemiesTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}
};

std::vector<engine::Rigidbody*> Enemies() {
    std::vector<engine::Rigidbody*> out;
    for (engine::Rigidbody* rb : engine::FindObjectsOfType<engine::Rigidbody>()) {
        if (rb->gameObject().CompareTag("Enemy")) out.push_back(rb);
    }
    return out;
}

TEST_P(RestingEnemiesTest, EveryEnemyInItsStartHoleSleepsInTime) {
    float within = kSleepWithin;
    if (const auto it = SlowerLevels().find(GetParam()); it != SlowerLevels().end()) {
        if (it->second.seconds <= 0.0f) GTEST_SKIP() << it->second.why;
        within = it->second.seconds;
    }
    const int index = leveltest::ShippedLevelIndex(GetParam());
    ASSERT_GE(index, 0) << GetParam() << " is not in the level list";
    engine::Prefs::SetInt("Recovery.Level", index);
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(1);
    const std::vector<engine::Rigidbody*> enemies = Enemies();
    ASSERT_FALSE(enemies.empty());
    const int frames = static_cast<int>(within * 60.0f);
    std::vector<int> asleepAt(enemies.size(), -1);
    for (int f = 1; f <= frames; ++f) {
        harness.Step(1);
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            if (asleepAt[i] < 0 && enemies[i]->IsSleeping()) asleepAt[i] = f;
        }
    }
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_TRUE(enemies[i]->IsSleeping())
            << enemies[i]->gameObject().name() << " still moves at "
            << enemies[i]->velocity().Magnitude() << " m/s after " << within << " s";
        RecordProperty(enemies[i]->gameObject().name() + "_asleep_frame", asleepAt[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RestingEnemiesTest,
                         ::testing::ValuesIn(leveltest::ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
