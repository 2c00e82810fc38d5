/*
 * Runs the session over the game's real content instead of the small test fixtures, so a broken
 * scene or level template shows up here. The tests choose a level by writing its zero-based index
 * to the store, load the gameplay scene, step a frame or two and then read the session's statics,
 * the scene objects or the run report. Level numbers and names count from 1, so stored index 0
 * means Level1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <variant>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunReport.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "tests/game/session/SessionFixture.h"

using engine::GameObject;
using game::RecoverySession;

namespace {

// The game's own content/.
class ShippedContentTest : public sessiontest::SessionTest {
protected:
    // Replaces the fixture's default content root; the base class still resets the session
    // statics.
    ShippedContentTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}

    // The value of a headless report field.
    engine::RunReport::Value Report(const std::string& key) {
        // Fields are read at the moment of the call, so each check sees the current session state.
        for (const engine::RunReport::Field& f : engine::RunReport::fields()) {
            if (f.key == key) return f.read();
        }
        // The failure does not stop the test. The string returned after it makes a std::get for
        // int or bool throw, so a missing field cannot pass as a value.
        ADD_FAILURE() << "no report field " << key;
        return std::string("missing");
    }
};

TEST_F(ShippedContentTest, GameplayStartsTheStoredLevelUnderLevels) {
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(2);
    GameObject* levels = GameObject::Find("Levels");
    ASSERT_NE(levels, nullptr);
    // Exactly one child: a level is placed under the holder once, even after a second frame.
    ASSERT_EQ(levels->transform().childCount(), 1u);
    const GameObject& level = levels->transform().GetChild(0).gameObject();
    EXPECT_EQ(level.name(), "Level1");
    EXPECT_NE(level.GetComponent<game::Level>(), nullptr);
    EXPECT_EQ(RecoverySession::LevelNumber(), 1);
    EXPECT_GE(RecoverySession::LevelCount(), 3);
    EXPECT_GE(RecoverySession::Target(), 1);
    EXPECT_FALSE(RecoverySession::Players().empty());
}

TEST_F(ShippedContentTest, EveryLevelTemplateBeginsWithItsOwnTarget) {
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    // This first load only serves to learn how many levels there are; the loop then loads the
    // scene afresh for each.
    harness.Step();
    const int count = RecoverySession::LevelCount();
    ASSERT_GE(count, 3);
    for (int i = 0; i < count; ++i) {
        // The index has to be stored before the load, as the scene picks its level from it.
        engine::Prefs::SetInt("Recovery.Level", i);
        ASSERT_TRUE(harness.LoadScene("Gameplay"));
        harness.Step();
        EXPECT_EQ(RecoverySession::LevelNumber(), i + 1);
        // The five first levels have as many meals as their number; every level its own count.
        const game::Level* level = engine::FindObjectOfType<game::Level>();
        ASSERT_NE(level, nullptr) << "Level" << i + 1;
        // The target never falls below 1, so a template with a count of 0 still asks for one meal.
        EXPECT_EQ(RecoverySession::Target(), std::max(1, level->totalEnemieToEat))
            << "Level" << i + 1;
        if (i < 5) {
            EXPECT_EQ(RecoverySession::Target(), i + 1) << "Level" << i + 1;
        }
    }
}

TEST_F(ShippedContentTest, TheReportCarriesTheSessionCounters) {
    // Index 1 gives level 2 with a target of 2, so one meal leaves the level open and the second
    // completes it.
    engine::Prefs::SetInt("Recovery.Level", 1);
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(2);
    RecoverySession::EnemyEaten();
    EXPECT_EQ(std::get<int>(Report("LevelNumber")), 2);
    EXPECT_EQ(std::get<int>(Report("LevelCount")), RecoverySession::LevelCount());
    EXPECT_EQ(std::get<int>(Report("Eaten")), 1);
    EXPECT_EQ(std::get<int>(Report("Target")), 2);
    EXPECT_FALSE(std::get<bool>(Report("Complete")));
    RecoverySession::EnemyEaten();
    EXPECT_TRUE(std::get<bool>(Report("Complete")));
    // A level already completed can no longer fail, so the flag stays false.
    RecoverySession::FailLevel();
    EXPECT_FALSE(std::get<bool>(Report("Failed")));
}

TEST_F(ShippedContentTest, TheMainMenuStillLoads) {
    ASSERT_TRUE(harness.StartGame("MainMenu"));
    harness.Step(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
    // A session object exists in the menu scene too, not only during gameplay.
    EXPECT_NE(RecoverySession::instance(), nullptr);
}

}  // namespace
