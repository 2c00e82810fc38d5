/*
 * Drives the life of a level frame by frame: a stored index picks a template, the level is built
 * under "Levels" on the scene's first frame, advancing stores the next index, and a reload
 * releases the level and builds it again. The checks compare the scene hierarchy, the controller
 * and the static session counters, which have to agree. A reload starts within one frame and ends
 * two frames later, so the tests step exact frame counts and also cut reloads short to see that no
 * loading state is left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/input/InputController.h"
#include "game/sand/Level.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoveredLevelFlow.h"
#include "game/session/RecoverySession.h"
#include "tests/game/session/SessionFixture.h"

using engine::GameObject;
using engine::Prefs;
using engine::SceneManager;
using engine::Vector3;
using game::GameManager;
using game::LevelController;
using game::RecoveredLevelFlow;
using game::RecoverySession;

namespace {

// The tests write the preference directly, so this has to match the key the controller reads;
// otherwise the game would fall back to index 0 and build Stage1.
constexpr const char* kLevelKey = "Recovery.Level";

// The fixture gameplay scene: five level templates Stage1..Stage5 (meal targets 2, 0, -4, 3,
// 1) and a debug template DebugStage (4).
class LevelFlowTest : public sessiontest::SessionTest {
protected:
    // Starts the game in the gameplay scene; the level is built on the first frame.
    void StartGameplay(int frames = 1) {
        // With frames at 0 the scene is loaded but its level does not exist yet, which leaves a
        // moment to look at or change the controller before the build.
        ASSERT_TRUE(harness.StartGame("Gameplay"));
        harness.Step(frames);
    }

    // Looked up again on each call, because a scene load replaces the controller and a pointer
    // kept from before it would dangle.
    LevelController* Controller() { return engine::FindObjectOfType<LevelController>(); }

    // The level instances under "Levels", in order.
    std::vector<std::string> LevelsUnderParent() {
        // A missing parent and a parent without children both give an empty list, so a caller that
        // needs to tell them apart must look for "Levels" itself.
        std::vector<std::string> names;
        GameObject* parent = GameObject::Find("Levels");
        if (parent == nullptr) return names;
        for (std::size_t i = 0; i < parent->transform().childCount(); ++i)
            names.push_back(parent->transform().GetChild(i).gameObject().name());
        return names;
    }

    // Runs action inside the next frame, as a button handler would.
    void RunInFrame(std::function<void()> action) {
        // One whole frame has passed when this returns. A reload requested in the action has
        // therefore already done its first frame, and callers step two more to finish it.
        auto* caller = harness.Create("Caller").AddComponent<sessiontest::FrameAction>();
        caller->action = std::move(action);
        harness.Step();
        engine::Destroy(&caller->gameObject());
    }
};

TEST_F(LevelFlowTest, TheGameManagerBuildsTheStoredLevelUnderLevelsOnItsFirstFrame) {
    StartGameplay(0);
    EXPECT_TRUE(LevelsUnderParent().empty());
    harness.Step();

    LevelController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    GameObject* instance = controller->currentLevel();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->name(), "Stage1");  // the template's own name, no copy suffix
    EXPECT_EQ(controller->currentLevelName(), "Stage1");
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});
    EXPECT_EQ(instance->transform().position(), Vector3(1, 2, 3));  // world placement kept
    EXPECT_EQ(controller->GetCurrentLevel(), instance->GetComponent<game::Level>());
    EXPECT_EQ(controller->GetCurrentLevelIndex(), 0);

    // The session counts levels from 1 while the controller's index counts from 0. The target of 2
    // is Stage1's own meal count.
    EXPECT_EQ(RecoverySession::LevelNumber(), 1);
    EXPECT_EQ(RecoverySession::LevelCount(), 5);
    EXPECT_EQ(RecoverySession::Target(), 2);
    EXPECT_EQ(RecoverySession::Players().size(), 1u);

    GameManager* manager = GameManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->m_LevelController.get(), controller);  // taken from its own object
    EXPECT_EQ(manager->gameState(), game::GameState::GameStart);
    EXPECT_TRUE(manager->GetComponent<game::InputController>()->CanReadInput());
    EXPECT_FALSE(controller->narrative->activeSelf());
}

TEST_F(LevelFlowTest, TheStoredIndexIsClampedIntoTheListAndLeftAsItIs) {
    struct Case {
        int stored;
        const char* level;
        int number;
        int target;
    };
    // The index is clamped when it is read: among five templates 17 becomes 4 and -3 becomes 0.
    // The level number is that clamped index plus one, so 17 shows as level 5, while the
    // preference keeps the raw value.
    const Case cases[] = {
        {17, "Stage5", 5, 1},  // past the end: the last template
        {-3, "Stage1", 1, 2},  // below 0: the first template
        {1, "Stage2", 2, 1},   // totalEnemieToEat 0 still needs one meal
        {2, "Stage3", 3, 1},   // so does a negative count
        {3, "Stage4", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt(kLevelKey, c.stored);
        // A fresh load for each case, after the preference is set; the step that follows is the
        // frame that builds the level.
        ASSERT_TRUE(harness.LoadScene("Gameplay"));
        harness.Step();
        ASSERT_NE(Controller(), nullptr);
        EXPECT_EQ(Controller()->currentLevelName(), c.level);
        EXPECT_EQ(RecoverySession::LevelNumber(), c.number);
        EXPECT_EQ(RecoverySession::Target(), c.target);
        EXPECT_EQ(Prefs::GetInt(kLevelKey, 0), c.stored);
    }
}

TEST_F(LevelFlowTest, AdvancingStoresTheNextIndexCyclicallyAndReloadsIt) {
    struct Case {
        int from;
        int stored;
        const char* next;
    };
    // The next index is the clamped one plus one, wrapped at the list's size: 4 gives 5 % 5 = 0.
    // For 17 the clamp has to come first, since wrapping the raw value would give 18 % 5 = 3 and
    // lead to Stage4.
    const Case cases[] = {
        {0, 1, "Stage2"},
        {3, 4, "Stage5"},
        {4, 0, "Stage1"},   // after the last template the game starts again at the first
        {17, 0, "Stage1"},  // the clamped index is the one that advances
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Prefs::SetInt(kLevelKey, c.from);
        ASSERT_TRUE(harness.LoadScene("Gameplay"));
        harness.Step();
        // Unlocking stores the new index and starts the reload in the same frame, so the
        // preference can be checked at once but the new level only after the reload's remaining
        // two frames.
        RunInFrame([this] { Controller()->UnlockLevel(); });
        EXPECT_EQ(Prefs::GetInt(kLevelKey, -1), c.stored);
        harness.Step(2);
        EXPECT_FALSE(RecoveredLevelFlow::loading());
        EXPECT_EQ(Controller()->currentLevelName(), c.next);
        EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{c.next});
        EXPECT_EQ(RecoverySession::LevelNumber(), c.stored + 1);
    }
}

TEST_F(LevelFlowTest, AReloadRunsOverThreeFramesAndRestoresTheTimeScale) {
    sessiontest::UIRecorder ui;
    StartGameplay();
    // The failure marks when the session begins anew: it still stands after the first frame, when
    // the level is merely released, and is gone after the second, when the level is built.
    RecoverySession::FailLevel();
    // Stops game time, as a pause would. The reload has to put the scale back to 1 itself, in its
    // first frame.
    engine::Time::SetTimeScale(0.0f);

    // Frame 1: the time scale is back and the old level is released.
    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(RecoveredLevelFlow::loading());
    EXPECT_EQ(Controller()->currentLevel(), nullptr);
    EXPECT_TRUE(LevelsUnderParent().empty());
    EXPECT_TRUE(RecoverySession::Failed());

    // Frame 2: the level is built again and the session begun anew.
    harness.Step();
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});
    EXPECT_FALSE(RecoverySession::Failed());
    EXPECT_TRUE(ui.resetFrames.empty());
    EXPECT_TRUE(RecoveredLevelFlow::loading());

    // Frame 3: input and interface are reset and the flow component goes.
    harness.Step();
    ASSERT_EQ(ui.resetFrames.size(), 1u);
    // The recorded frame is the current one, so the reset happened during this step and not late
    // in the one before.
    EXPECT_EQ(ui.resetFrames[0], engine::Time::frameCount());
    EXPECT_FALSE(RecoveredLevelFlow::loading());
    EXPECT_EQ(sessiontest::CountLive<RecoveredLevelFlow>(), 0u);
}

TEST_F(LevelFlowTest, ReloadRequestsDuringAReloadAreDropped) {
    sessiontest::UIRecorder ui;
    StartGameplay();
    // Both calls fall in the same frame, and the request further down arrives in the reload's
    // second frame. Neither extra request may add a second flow component, which would release the
    // level again while the first is building it.
    RunInFrame([] {
        RecoveredLevelFlow::Reload();
        RecoveredLevelFlow::Reload();
    });
    EXPECT_EQ(sessiontest::CountLive<RecoveredLevelFlow>(), 1u);
    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    EXPECT_EQ(sessiontest::CountLive<RecoveredLevelFlow>(), 1u);
    harness.Step(3);
    EXPECT_EQ(ui.resetFrames.size(), 1u);
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});

    // Once it has ended, the next request reloads again.
    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    harness.Step(2);
    EXPECT_EQ(ui.resetFrames.size(), 2u);
}

TEST_F(LevelFlowTest, TheDebugTemplateReplacesTheStoredLevelOnlyWhenItIsSet) {
    struct Case {
        bool debugFlag;
        bool templateSet;
        const char* level;
    };
    const Case cases[] = {
        {true, true, "DebugStage"},
        {true, false, "Stage3"},  // flag on, template missing: the stored level
        {false, true, "Stage3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Index 2 is Stage3, level number 3. Both fallback cases expect that name, and all three
        // cases expect that number.
        Prefs::SetInt(kLevelKey, 2);
        ASSERT_TRUE(harness.LoadScene("Gameplay"));
        // The debug fields have to change between the scene load and the first step, because that
        // step already picks the template.
        LevelController* controller = Controller();
        controller->isToDebugLevel = c.debugFlag;
        if (!c.templateSet) controller->debugLevelTemplate.Reset();
        harness.Step();
        EXPECT_EQ(controller->currentLevelName(), c.level);
        EXPECT_EQ(controller->currentLevel()->name(), c.level);
        // The debug level shows the stored index's number.
        EXPECT_EQ(RecoverySession::LevelNumber(), 3);
    }
}

TEST_F(LevelFlowTest, AnEmptyLevelListBuildsNothingAndKeepsTheCounters) {
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    // Emptied after the load and before the first frame, so the build finds no template at all.
    Controller()->levels.clear();
    // Values set by hand show whether a level was begun. Even beginning with a null level would
    // replace them, putting the target at 1 and the number at its index plus one.
    RecoverySession::SetLevelNumber(9);
    RecoverySession::SetTarget(4);
    harness.Step();
    EXPECT_TRUE(LevelsUnderParent().empty());
    EXPECT_EQ(Controller()->currentLevel(), nullptr);
    EXPECT_EQ(RecoverySession::LevelNumber(), 9);
    EXPECT_EQ(RecoverySession::Target(), 4);

    // Without templates there is no next index to wrap to, so nothing is stored and no reload
    // starts. HasKey is used because a stored 0 would otherwise look the same as no entry.
    RunInFrame([this] { Controller()->UnlockLevel(); });
    EXPECT_FALSE(Prefs::HasKey(kLevelKey));
    EXPECT_FALSE(RecoveredLevelFlow::loading());
}

TEST_F(LevelFlowTest, ALaterGameManagerDestroysItsOwnObjectWithoutBuildingALevel) {
    StartGameplay();
    GameManager* first = GameManager::instance();
    LevelController* firstController = Controller();

    GameObject& second = harness.Create("SecondManager");
    second.AddComponent<GameManager>();
    auto* secondController = second.AddComponent<LevelController>();
    // The second controller gets a full template list, so an empty list cannot be the reason that
    // no second level appears: only the check for an earlier manager can stop it.
    secondController->levels = firstController->levels;
    harness.Step(2);

    EXPECT_EQ(GameObject::Find("SecondManager"), nullptr);
    EXPECT_EQ(GameManager::instance(), first);
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});
}

TEST_F(LevelFlowTest, WithoutAGameManagerAReloadLoadsTheGameplayScene) {
    ASSERT_TRUE(harness.StartGame("MainMenu"));
    // Without a manager no flow component runs the reload, so loading() stays false and the
    // request becomes a plain load of the gameplay scene.
    RecoveredLevelFlow::Reload();
    EXPECT_FALSE(RecoveredLevelFlow::loading());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
    int frames = 0;
    // The limit of five frames keeps a load that never comes from hanging the test; the assertion
    // after the loop then reports it.
    while (SceneManager::GetActiveScene().name() != "Gameplay" && frames < 5) {
        harness.Step();
        ++frames;
    }
    EXPECT_GE(frames, 1);  // asynchronous: never within the request
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Gameplay");
    harness.Step();
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});
    EXPECT_EQ(RecoverySession::LevelNumber(), 1);
}

TEST_F(LevelFlowTest, AReloadCutShortByLeavingTheSceneDoesNotBlockTheNextOne) {
    sessiontest::UIRecorder ui;
    StartGameplay();
    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    ASSERT_TRUE(RecoveredLevelFlow::loading());
    // Leaves the scene after the reload's first frame, with the old level released and the new one
    // not built. If the loading state outlived the scene, later requests would be dropped as
    // repeats.
    ASSERT_TRUE(harness.LoadScene("MainMenu"));
    EXPECT_FALSE(RecoveredLevelFlow::loading());

    ASSERT_TRUE(harness.LoadScene("Gameplay"));
    harness.Step();
    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    EXPECT_TRUE(RecoveredLevelFlow::loading());
    harness.Step(2);
    EXPECT_FALSE(RecoveredLevelFlow::loading());
    // One reset in total: the reload that was cut short never reached its third frame, and the
    // second one did.
    EXPECT_EQ(ui.resetFrames.size(), 1u);
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});
}

TEST_F(LevelFlowTest, AReloadCutShortByDeactivatingTheManagerDoesNotBlockTheNextOne) {
    sessiontest::UIRecorder ui;
    StartGameplay();
    GameObject& managerObject = GameManager::instance()->gameObject();
    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    // Deactivating the object ends the reload at once, one frame in. The level is already released
    // by then, so the scene stays without one until the next reload.
    managerObject.SetActive(false);
    EXPECT_FALSE(RecoveredLevelFlow::loading());
    harness.Step();
    managerObject.SetActive(true);
    // Reactivating does not resume the old reload, because its component is gone. The next request
    // starts with a new one.
    EXPECT_EQ(sessiontest::CountLive<RecoveredLevelFlow>(), 0u);

    RunInFrame([] { RecoveredLevelFlow::Reload(); });
    harness.Step(2);
    EXPECT_FALSE(RecoveredLevelFlow::loading());
    EXPECT_EQ(ui.resetFrames.size(), 1u);
    EXPECT_EQ(LevelsUnderParent(), std::vector<std::string>{"Stage1"});
}

TEST_F(LevelFlowTest, FinalProgressIsAWholePercentageWithHalvesToEven) {
    struct Case {
        int eaten, target, percent;
    };
    // The halves tell the rounding modes apart: rounding halves up would turn 12.5 into 13, and
    // cutting off the fraction would turn 37.5 into 37. The 0/0 case needs an answer before any
    // division.
    const Case cases[] = {
        {1, 8, 12},              // 12.5 rounds down to the even 12
        {3, 8, 38},              // 37.5 rounds up to the even 38
        {5, 8, 62},              // 62.5 -> 62
        {2, 3, 67},              // 66.67 -> 67
        {8, 8, 100}, {0, 0, 0},  // no target: no progress
    };
    // Started for its controller; each case then overwrites the counters that the level set.
    StartGameplay();
    for (const Case& c : cases) {
        RecoverySession::SetTarget(c.target);
        RecoverySession::SetEaten(c.eaten);
        EXPECT_EQ(Controller()->CalculateLevelFinalProgress(), c.percent)
            << c.eaten << "/" << c.target;
    }
}

}  // namespace
