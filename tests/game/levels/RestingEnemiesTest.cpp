// Enemies left in their start holes come to rest and fall asleep, so that an idle level costs
// no simulation: shipped levels played without input. A sleeping pile still falls when an enemy
// under it is eaten.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/eating/Eatable.h"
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

// Level5's heap of five in one pit, asleep, loses its lowest enemy the two ways eating takes one:
// its physics is switched off as the meal begins (colliders off, body kinematic), and it is gone
// once swallowed. The heap wakes at once and settles into the gap instead of hanging asleep.
class EatenUnderAPileTest : public sessiontest::SessionTest,
                            public ::testing::WithParamInterface<bool> {
protected:
    EatenUnderAPileTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}
};

TEST_P(EatenUnderAPileTest, ThePileAboveAnEatenEnemyFalls) {
    const int index = leveltest::ShippedLevelIndex("Level5");
    ASSERT_GE(index, 0);
    engine::Prefs::SetInt("Recovery.Level", index);
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(1);
    std::vector<engine::Rigidbody*> enemies = Enemies();
    ASSERT_EQ(enemies.size(), 5u);
    harness.Step(9 * 60);
    std::sort(enemies.begin(), enemies.end(), [](engine::Rigidbody* a, engine::Rigidbody* b) {
        return a->position().y < b->position().y;
    });
    for (engine::Rigidbody* e : enemies)
        ASSERT_TRUE(e->IsSleeping()) << e->gameObject().name();
    auto* eaten = enemies[0]->GetComponent<game::Eatable>();
    ASSERT_NE(eaten, nullptr);
    const auto meanHeight = [&] {
        float sum = 0.0f;
        for (std::size_t i = 1; i < enemies.size(); ++i)
            sum += enemies[i]->position().y;
        return sum / static_cast<float>(enemies.size() - 1);
    };
    const float before = meanHeight();
    if (GetParam()) {
        eaten->Consume();
    } else {
        eaten->DisablePhysics();
    }
    harness.Step(4);  // three fixed steps
    for (std::size_t i = 1; i < enemies.size(); ++i)
        EXPECT_FALSE(enemies[i]->IsSleeping()) << enemies[i]->gameObject().name();
    // The pit's heap settles into the gap (the enemies above it drop about a quarter metre).
    harness.Step(60);
    EXPECT_LT(meanHeight(), before - 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Level5, EatenUnderAPileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Swallowed" : "MealBegins");
                         });

}  // namespace
