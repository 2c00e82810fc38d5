/*
 * Plays whole runs of the shipped game from the main menu, with recorded input scripts doing the
 * tapping. Each run opens a preference file of its own test, steps to chosen frames and compares
 * the scene, the visible panels, the run report and the stored values with what the script should
 * have caused by then. The frame numbers here belong to the timing of the scripts: a change to a
 * script, or to how long a level takes, may move them. Progress passes from one run to the next
 * only through the preference file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Find.h"
#include "engine/core/RunReport.h"
#include "engine/core/Screen.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "game/session/SaveManager.h"
#include "game/ui/CharacterSkinSO.h"
#include "game/ui/PlayerSkin.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using uitest::At;
using uitest::Shown;

// Turns a report field into text, so strings, integers and booleans can be compared in the same
// way.
std::string Report(const std::string& key) {
    for (const engine::RunReport::Field& f : engine::RunReport::fields()) {
        if (f.key != key) continue;
        const engine::RunReport::Value v = f.read();
        if (const auto* s = std::get_if<std::string>(&v)) return *s;
        if (const auto* i = std::get_if<int>(&v)) return std::to_string(*i);
        if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    }
    // An unknown key, or a field of another type, gives a text that none of the expected values
    // match, so the comparison fails.
    return "?";
}

// A run of the game as the program makes it: the shipped content from the main menu, a stored
// preference file, and one of the shipped input scripts.
class GameRun {
public:
    // Sets up the screen, the store and the script before the menu is loaded, so that the first
    // frame already runs with all three.
    GameRun(const std::string& prefs, const std::string& script) {
        engine::Screen::SetSize(540, 960);
        // The harness member is built before this body runs, so whatever store is open by then is
        // closed and replaced by the run's own file.
        engine::Prefs::Close();
        engine::Prefs::Open(prefs);
        std::string error;
        std::optional<engine::InputScript> s = engine::InputScript::Load(
            testkit::Harness::DefaultContentRoot() + "/input/" + script, error);
        EXPECT_TRUE(s.has_value()) << error;
        // A script that fails to load is reported above but does not stop the constructor; the
        // game then runs without input.
        if (s)
            engine::Engine::AddModule(std::make_unique<engine::InputScriptPlayer>(std::move(*s)));
        EXPECT_TRUE(harness.StartGame("MainMenu"));
    }
    // Runs until frame (counted from the start of the run).
    void RunTo(int frame) { harness.Step(frame - frames_), frames_ = frame; }

    testkit::Harness harness;

private:
    // The frame reached so far. RunTo steps only the difference, so RunTo(10) and then RunTo(60)
    // makes 10 and then 50 steps; the targets have to increase.
    int frames_ = 0;
};

TEST(GameLoopTest, FromTheMenuThroughAWinToTheNextLevelAndBackOnTheNextRun) {
    const std::string prefs = uitest::TempPrefs("loop");
    // Removes what an earlier, aborted run may have left, since the test assumes a first start
    // without coins or progress.
    uitest::RemovePrefs(prefs);
    {
        // The block ends the first run before the second is built, as the second opens the same
        // file.
        GameRun run(prefs, "menu_to_level2.json");
        run.RunTo(10);
        // Checked before the script's tap on Play takes effect; by frame 60 the gameplay scene is
        // active.
        EXPECT_EQ(Report("Panels"), "MainMenuPanel");
        run.RunTo(60);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Gameplay") << "Play was tapped";
        EXPECT_EQ(Report("LevelName"), "Level1");
        EXPECT_EQ(Report("Panels"), "HUDPanel");
        run.RunTo(560);
        // The panel checks below make sense only after a win, so the test stops here if the script
        // did not reach one.
        ASSERT_TRUE(game::RecoverySession::Complete());
        EXPECT_TRUE(Shown("Canvas/LevelCompletePanel"));
        EXPECT_FALSE(Shown("Canvas/HUDPanel"));
        EXPECT_EQ(Report("Panels"), "LevelCompletePanel");
        engine::GameObject* amount = At("Canvas/LevelCompletePanel/Card/Reward/CoinAmount");
        // Guards the dereference on the next line: the path depends on the object names in the
        // shipped scene.
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->GetComponent<engine::Text>()->text, "50");
        EXPECT_FALSE(At("Canvas/LevelCompletePanel/Card/TripleCoinButton")->activeSelf())
            << "the triple-coin offer is not part of the game";
        run.RunTo(700);
        EXPECT_EQ(Report("LevelName"), "Level2") << "Next was tapped";
        EXPECT_EQ(Report("LevelNumber"), "2");
        EXPECT_EQ(Report("Panels"), "HUDPanel");
        EXPECT_FALSE(game::RecoverySession::Complete());
        // The stored index counts from 0 and the report from 1: level 2 is stored as 1. The
        // fallback of -1 would reveal a key that was never written.
        EXPECT_EQ(engine::Prefs::GetInt("Recovery.Level", -1), 1);
        EXPECT_EQ(game::SaveManager::GetCoins(), 50);
        engine::GameObject* coins = At("Canvas/HUDPanel/CoinPill/CoinText");
        ASSERT_NE(coins, nullptr);
        EXPECT_EQ(coins->GetComponent<engine::Text>()->text, "50");
    }
    {
        // The next run's Play goes straight to the stored level.
        GameRun run(prefs, "menu_play.json");
        run.RunTo(10);
        // The 50 coins can only come from the file here, because this run has not won anything.
        EXPECT_EQ(At("Canvas/MainMenuPanel/CoinBadge/CoinText")->GetComponent<engine::Text>()->text,
                  "50");
        run.RunTo(60);
        EXPECT_EQ(Report("LevelName"), "Level2");
        EXPECT_EQ(engine::Prefs::GetInt("Recovery.Level", -1), 1);
    }
    // The store is open on this file, so it is closed before the file is removed.
    engine::Prefs::Close();
    uitest::RemovePrefs(prefs);
}

TEST(GameLoopTest, ALossShowsTheLosePanelRetryRebuildsTheLevelAndHomeLeadsToTheMenu) {
    const std::string prefs = uitest::TempPrefs("lose");
    uitest::RemovePrefs(prefs);
    GameRun run(prefs, "menu_lose_retry_home.json");
    run.RunTo(400);
    // The loss is the starting point for everything after it, so the test stops if it did not
    // happen.
    ASSERT_TRUE(game::RecoverySession::Failed());
    EXPECT_TRUE(Shown("Canvas/LevelFailedPanel"));
    EXPECT_FALSE(Shown("Canvas/LevelCompletePanel"));
    EXPECT_EQ(Report("Panels"), "LevelFailedPanel");
    run.RunTo(480);
    // Retry has to clear the flag and bring back the level with its HUD, not just hide the panel.
    EXPECT_FALSE(game::RecoverySession::Failed()) << "Retry was tapped";
    EXPECT_EQ(Report("LevelName"), "Level1");
    EXPECT_EQ(Report("Panels"), "HUDPanel");
    run.RunTo(800);
    // The second loss shows that the rebuilt level really plays again from its start and is not
    // left in its finished state.
    ASSERT_TRUE(game::RecoverySession::Failed()) << "the same loss again";
    EXPECT_TRUE(Shown("Canvas/LevelFailedPanel"));
    run.RunTo(900);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu") << "Home was tapped";
    EXPECT_EQ(Report("Panels"), "MainMenuPanel");
    EXPECT_EQ(game::SaveManager::GetCoins(), 0);
    // With 0 as the fallback, a missing key and a stored 0 both pass: a loss must not advance the
    // level.
    EXPECT_EQ(engine::Prefs::GetInt("Recovery.Level", 0), 0);
    engine::Prefs::Close();
    uitest::RemovePrefs(prefs);
}

// A first run wins level 1, goes home from level 2, buys the first skin the 50 coins afford and
// plays on: the ball of level 2 wears it.
TEST(GameLoopTest, TheWinsCoinsBuyTheFirstSkinAndTheNextLevelsBallWearsIt) {
    const std::string prefs = uitest::TempPrefs("skin");
    uitest::RemovePrefs(prefs);
    {
        GameRun run(prefs, "win_buy_first_skin.json");
        run.RunTo(670);
        // Level 2 and 50 coins are the conditions for the purchase, so both stop the test when
        // they are not met.
        ASSERT_EQ(Report("LevelName"), "Level2");
        ASSERT_EQ(game::SaveManager::GetCoins(), 50);
        run.RunTo(750);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
        run.RunTo(770);
        EXPECT_TRUE(Shown("Canvas/CustomizationPanel")) << "the skins button opened the shop";
        run.RunTo(790);
        // The skin costs the whole reward: 50 minus 50 leaves 0.
        EXPECT_EQ(game::SaveManager::GetCoins(), 0);
        EXPECT_EQ(game::SaveManager::GetSelectedCharacterKey(), 1);
        EXPECT_EQ(engine::Prefs::GetInt("CharacterUnlocked_1", 0), 1);
        run.RunTo(900);
        // Going home and shopping must not lose the progress: Play leads back to level 2.
        EXPECT_EQ(Report("LevelName"), "Level2");
        const std::vector<game::PlayerSkin*> balls = engine::FindObjectsOfType<game::PlayerSkin>();
        // Without a ball the loop below would check nothing and still pass.
        ASSERT_FALSE(balls.empty());
        for (const game::PlayerSkin* ball : balls) {
            ASSERT_NE(ball->characters.get(), nullptr);
            // Entry 1 of the table, matching the selected key of 1 checked above.
            const engine::Texture* peachy =
                ball->characters->characterSkinHolders[1].previewTexture.get();
            int dressed = 0;
            for (const auto* body : ball->GetComponentsInChildren<engine::MeshRenderer>(true)) {
                // Only renderers drawn with the ball's own material wear the skin; the others are
                // skipped and not counted.
                if (body->sharedMaterial() != ball->previewMaterial.get()) continue;
                engine::MaterialPropertyBlock block;
                body->GetPropertyBlock(block);
                EXPECT_EQ(block.GetTexture("_MainTex"), peachy);
                ++dressed;
            }
            // Makes sure at least one renderer passed the filter, or the texture check might never
            // have run.
            EXPECT_GT(dressed, 0) << "the ball's body wears the skin";
        }
    }
    engine::Prefs::Close();
    uitest::RemovePrefs(prefs);
}

}  // namespace
