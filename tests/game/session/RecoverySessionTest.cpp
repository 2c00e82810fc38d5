/*
 * Checks the state of the level being played and the one persistent session object that outlives
 * scene changes. Beginning a level sets the target, clears meals and failure and gathers the
 * players; meals or a failure then lead to one of two outcomes that exclude each other. An outcome
 * turns pointer positions into interface and, in the gameplay scene, freezes the level's moving
 * bodies once. Some tests build a bare level in code and call the session directly, while others
 * start whole scenes and count frames, since each loaded scene is configured one frame later.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/physics/Rigidbody.h"
#include "game/eating/PlayerEating.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "game/session/TargetFPS.h"
#include "game/ui/RecoveryUI.h"
#include "tests/game/session/SessionFixture.h"

using engine::GameObject;
using engine::Rigidbody;
using engine::RigidbodyInterpolation;
using engine::Vector2;
using engine::Vector3;
using game::Level;
using game::PlayerEating;
using game::RecoverySession;

namespace {

class RecoverySessionTest : public sessiontest::SessionTest {
protected:
    // A level root built in code in the active scene, with the given meal target.
    Level* MakeLevel(int totalEnemieToEat) {
        // The root has no children, so such a level brings no players or bodies. A test that wants
        // them has to add them before BeginLevel, which collects what is there when it is called.
        GameObject& root = harness.Create("Level");
        Level* level = root.AddComponent<Level>();
        level->totalEnemieToEat = totalEnemieToEat;
        return level;
    }
};

TEST_F(RecoverySessionTest, TargetIsAtLeastOneAndNumbersFollowTheTemplateIndex) {
    struct Case {
        int totalEnemieToEat;
        int expectedTarget;
    };
    const Case cases[] = {
        {0, 1},   // nothing to eat would complete at once: one meal is still needed
        {-3, 1},  // negative counts read as the minimum
        {1, 1},
        {5, 5},
    };
    harness.EmptyScene("Gameplay");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalEnemieToEat);
        // Leaves a failure and four meals behind, as an earlier level might, so that the checks
        // below show BeginLevel clearing both.
        RecoverySession::SetFailed(true);
        RecoverySession::SetEaten(4);
        // The template index 6 counts from 0 and becomes level number 7; the count of 9 is passed
        // on unchanged.
        RecoverySession::BeginLevel(MakeLevel(c.totalEnemieToEat), 6, 9);
        EXPECT_EQ(RecoverySession::Target(), c.expectedTarget);
        EXPECT_EQ(RecoverySession::Eaten(), 0);
        EXPECT_FALSE(RecoverySession::Failed());
        EXPECT_EQ(RecoverySession::LevelNumber(), 7);
        EXPECT_EQ(RecoverySession::LevelCount(), 9);
    }
}

TEST_F(RecoverySessionTest, MissingLevelNeedsOneMealAndHasNoPlayers) {
    harness.EmptyScene("Gameplay");
    RecoverySession::BeginLevel(MakeLevel(3), 0, 1);
    ASSERT_EQ(RecoverySession::Players().size(), 0u);
    // A null level is begun like one with nothing to eat. The target of 3 left by the level before
    // is replaced by 1, so a single meal completes it.
    RecoverySession::BeginLevel(nullptr, 2, 4);
    EXPECT_EQ(RecoverySession::Target(), 1);
    EXPECT_TRUE(RecoverySession::Players().empty());
    EXPECT_EQ(RecoverySession::LevelNumber(), 3);
    RecoverySession::EnemyEaten();
    EXPECT_TRUE(RecoverySession::Complete());
}

TEST_F(RecoverySessionTest, MealsCompleteTheLevelAtTheTargetAndNeverPassIt) {
    harness.EmptyScene("Gameplay");
    RecoverySession::BeginLevel(MakeLevel(2), 0, 1);
    RecoverySession::EnemyEaten();
    EXPECT_FALSE(RecoverySession::Complete());
    EXPECT_FLOAT_EQ(RecoverySession::Progress(), 0.5f);
    // The first of these four meals reaches the target and the other three are ignored. Without
    // the cap, 5 of 2 would give a progress of 2.5.
    for (int i = 0; i < 4; ++i)
        RecoverySession::EnemyEaten();
    EXPECT_EQ(RecoverySession::Eaten(), 2);
    EXPECT_FLOAT_EQ(RecoverySession::Progress(), 1.0f);
    EXPECT_TRUE(RecoverySession::Complete());
}

TEST_F(RecoverySessionTest, CompleteAndFailedExcludeEachOtherUntilTheNextLevel) {
    harness.EmptyScene("Gameplay");
    RecoverySession::BeginLevel(MakeLevel(1), 0, 1);
    RecoverySession::EnemyEaten();
    // Whichever outcome comes first stands. Here the only meal needed is already eaten, so the
    // failure is ignored; in the next level the failure comes first, and reaching 2 of 2 no longer
    // completes it.
    RecoverySession::FailLevel();
    EXPECT_FALSE(RecoverySession::Failed());
    EXPECT_TRUE(RecoverySession::Complete());

    RecoverySession::BeginLevel(MakeLevel(2), 0, 1);
    RecoverySession::FailLevel();
    RecoverySession::EnemyEaten();
    RecoverySession::EnemyEaten();
    EXPECT_EQ(RecoverySession::Eaten(), 2);  // meals still count after a failure
    EXPECT_TRUE(RecoverySession::Failed());
    EXPECT_FALSE(RecoverySession::Complete());

    RecoverySession::BeginLevel(MakeLevel(1), 0, 1);
    EXPECT_FALSE(RecoverySession::Failed());
    EXPECT_FALSE(RecoverySession::Complete());
}

TEST_F(RecoverySessionTest, BeforeAnyLevelThereIsNoProgressAndNoOutcome) {
    // Meals and target are both 0 here. A bare test of eaten against target would call that
    // complete, and the progress would divide by zero, so a target of 0 has to be handled apart.
    EXPECT_EQ(RecoverySession::Target(), 0);
    EXPECT_EQ(RecoverySession::Progress(), 0.0f);
    EXPECT_FALSE(RecoverySession::Complete());
    EXPECT_TRUE(RecoverySession::Players().empty());
}

TEST_F(RecoverySessionTest, BeginLevelCollectsActivePlayersAndInterpolatesDynamicBodies) {
    harness.EmptyScene("Gameplay");
    Level* level = MakeLevel(1);
    engine::Transform* root = &level->transform();
    GameObject& ball = harness.Create("Ball", root);
    auto* eater = ball.AddComponent<PlayerEating>();
    auto* ballBody = ball.AddComponent<Rigidbody>();
    // An inactive ball is no player, yet its body is interpolated: the search for players skips
    // inactive objects and the search for bodies includes them.
    GameObject& spare = harness.Create("SpareBall", root);
    spare.AddComponent<PlayerEating>();
    auto* spareBody = spare.AddComponent<Rigidbody>();
    spare.SetActive(false);
    auto* crate = harness.Create("Crate", root).AddComponent<Rigidbody>();
    // Kinematic bodies keep their interpolation setting, so the crate stays at None although it is
    // part of the level.
    crate->isKinematic = true;
    // Has the same components as the ball but stands beside the level root, which shows that both
    // searches stay below that root.
    GameObject& outside = harness.Create("Outside");
    outside.AddComponent<PlayerEating>();
    auto* outsideBody = outside.AddComponent<Rigidbody>();

    RecoverySession::BeginLevel(level, 0, 1);

    ASSERT_EQ(RecoverySession::Players().size(), 1u);
    EXPECT_EQ(RecoverySession::Players()[0].get(), eater);
    EXPECT_EQ(ballBody->interpolation, RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(spareBody->interpolation, RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(crate->interpolation, RigidbodyInterpolation::None);
    EXPECT_EQ(outsideBody->interpolation, RigidbodyInterpolation::None);
}

TEST_F(RecoverySessionTest, InterfaceScaleFollowsTheSmallerScreenRatioWithAFloor) {
    struct Case {
        int width, height;
        float scale;
    };
    // The scale is the smaller of width / 480 and height / 800, but at least 0.65. For 1080 x 1920
    // the two ratios are 2.25 and 2.4; for 240 x 400 both are 0.5, so the floor applies.
    const Case cases[] = {
        {1080, 1920, 2.25f},  // min(2.25, 2.4)
        {240, 400, 0.65f},    // 0.5 would be too small: the floor holds
        {480, 800, 1.0f},     // the reference screen
        {960, 1000, 1.25f},   // a wide screen is limited by its height
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        EXPECT_FLOAT_EQ(RecoverySession::InterfaceScale(), c.scale) << c.width << "x" << c.height;
    }
}

TEST_F(RecoverySessionTest, WithoutInterfaceWiringTheTopAndBottomBandsAreInterface) {
    struct Case {
        int width, height;
        float y;
        bool over;
    };
    // Screen y runs upwards, so the top band has the large values. Its edge is not part of it:
    // 1740 is free and 1741 is interface. On the small screen the edges are 400 - 80 * 0.65 = 348
    // and 75 * 0.65 = 48.75.
    const Case cases[] = {
        {1080, 1920, 1741.0f, true},  // top band starts above 1920 - 80 * 2.25 = 1740
        {1080, 1920, 1740.0f, false},
        {1080, 1920, 168.0f, true},  // bottom band ends below 75 * 2.25 = 168.75
        {1080, 1920, 169.0f, false},
        {1080, 1920, 1000.0f, false},
        {240, 400, 349.0f, true},  // scale 0.65: top band above 348
        {240, 400, 348.0f, false},
        {240, 400, 48.0f, true},  // bottom band below 48.75
        {240, 400, 49.0f, false},
        {240, 400, 200.0f, false},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        // The x of 500 lies beyond the right edge of the 240-wide screen and makes no difference,
        // because the bands look at y alone.
        EXPECT_EQ(RecoverySession::IsPointerOverInterface(Vector2(500.0f, c.y)), c.over)
            << c.width << "x" << c.height << " y " << c.y;
    }
}

TEST_F(RecoverySessionTest, AnOutcomeMakesEveryPointerPositionInterface) {
    engine::Screen::SetSize(1080, 1920);
    harness.EmptyScene("Gameplay");
    // At this size the bands end at 168.75 and start at 1740, so y 960 is clear of both and just
    // the outcome can turn it into interface.
    const Vector2 middle(540.0f, 960.0f);
    RecoverySession::BeginLevel(MakeLevel(1), 0, 1);
    EXPECT_FALSE(RecoverySession::IsPointerOverInterface(middle));
    RecoverySession::EnemyEaten();
    EXPECT_TRUE(RecoverySession::IsPointerOverInterface(middle));
    RecoverySession::BeginLevel(MakeLevel(1), 0, 1);
    RecoverySession::FailLevel();
    EXPECT_TRUE(RecoverySession::IsPointerOverInterface(middle));
}

TEST_F(RecoverySessionTest, AvailableInterfaceWiringDecidesInsteadOfTheBands) {
    engine::Screen::SetSize(1080, 1920);
    harness.EmptyScene("Gameplay");
    auto* ui = harness.Create("UI").AddComponent<game::RecoveryUI>();
    // At y 1900 the point is inside the top band, which starts at 1740. The two ways of deciding
    // therefore give different answers for it.
    const Vector2 topBand(540.0f, 1900.0f);
    // The shell wiring has no controls yet, so nothing blocks.
    EXPECT_FALSE(RecoverySession::IsPointerOverInterface(topBand));
    // A disabled component no longer counts as available wiring, so the decision goes back to the
    // bands.
    ui->SetEnabled(false);
    EXPECT_TRUE(RecoverySession::IsPointerOverInterface(topBand));
}

TEST_F(RecoverySessionTest, BootMakesOnePersistentSessionAndConfiguresTheFirstSceneAFrameLater) {
    sessiontest::UIRecorder ui;
    // Switched on beforehand, so that the 0 found after the start shows that booting turned it
    // off.
    engine::Application::SetVSyncCount(1);
    ASSERT_TRUE(harness.StartGame("MainMenu"));

    RecoverySession* session = RecoverySession::instance();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->gameObject().name(), "GameSession");
    EXPECT_EQ(session->gameObject().scene(), &engine::SceneManager::persistentScene());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    // The frame rate is applied during the start itself, while setting up the scene's interface
    // and running in the background wait for the next frame.
    EXPECT_TRUE(ui.setUps.empty());
    EXPECT_FALSE(engine::Application::runInBackground());

    harness.Step();
    ASSERT_EQ(ui.setUps.size(), 1u);
    EXPECT_EQ(ui.setUps[0].scene, "MainMenu");
    EXPECT_EQ(ui.setUps[0].frame, 1);
    EXPECT_TRUE(engine::Application::runInBackground());

    // Booting again has to keep the existing session; a second one would configure each scene
    // twice.
    RecoverySession::Boot();
    EXPECT_EQ(RecoverySession::instance(), session);
    EXPECT_EQ(sessiontest::CountLive<RecoverySession>(), 1u);
}

TEST_F(RecoverySessionTest, EverySceneLoadIsConfiguredOneFrameLaterByTheSameSession) {
    sessiontest::UIRecorder ui;
    ASSERT_TRUE(harness.StartGame("MainMenu"));
    harness.Step();
    RecoverySession* session = RecoverySession::instance();
    const char* sequence[] = {"Gameplay", "MainMenu", "Gameplay"};
    for (const char* name : sequence) {
        SCOPED_TRACE(name);
        // Drops the set-ups of earlier scenes, so exactly one entry below means one configuration
        // for this load.
        ui.setUps.clear();
        engine::SceneManager::LoadScene(name);
        harness.Step();  // the load happens at the end of this frame
        // Read after the step, so it is the number of the frame in which the load finished. The
        // configuration is expected in the very next one.
        const std::int64_t loadFrame = engine::Time::frameCount();
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), name);
        EXPECT_TRUE(ui.setUps.empty());
        harness.Step();
        ASSERT_EQ(ui.setUps.size(), 1u);
        EXPECT_EQ(ui.setUps[0].scene, name);
        EXPECT_EQ(ui.setUps[0].frame, loadFrame + 1);
        EXPECT_EQ(RecoverySession::instance(), session);
        EXPECT_EQ(sessiontest::CountLive<RecoverySession>(), 1u);
    }
}

TEST_F(RecoverySessionTest, ASceneReplacedBeforeItsConfigurationFrameIsNotConfigured) {
    sessiontest::UIRecorder ui;
    ASSERT_TRUE(harness.StartGame("MainMenu"));
    harness.Step();
    ui.setUps.clear();
    // No frame runs between the two loads, so the configuration due for Gameplay is overtaken
    // before its turn. Had it run as well, two set-ups would be recorded.
    ASSERT_TRUE(harness.LoadScene("Gameplay"));
    ASSERT_TRUE(harness.LoadScene("MainMenu"));
    harness.Step();
    ASSERT_EQ(ui.setUps.size(), 1u);
    EXPECT_EQ(ui.setUps[0].scene, "MainMenu");
    // A point in the middle of the screen counts as interface in the menu, so the skipped Gameplay
    // load has not left gameplay rules switched on.
    EXPECT_TRUE(RecoverySession::IsPointerOverInterface(Vector2(270.0f, 480.0f)));
}

TEST_F(RecoverySessionTest, OutsideGameplayEveryPointerIsInterfaceAndNothingFreezes) {
    ASSERT_TRUE(harness.StartGame("MainMenu"));
    harness.Step();
    const Vector2 middle(270.0f, 480.0f);
    EXPECT_TRUE(RecoverySession::IsPointerOverInterface(middle));

    Level* level = MakeLevel(1);
    auto* body = harness.Create("Ball", &level->transform()).AddComponent<Rigidbody>();
    // Without gravity the velocity stays as set, so a change seen after the three frames could be
    // put down to a freeze.
    body->useGravity = false;
    RecoverySession::BeginLevel(level, 0, 1);
    body->SetVelocity(Vector3(1, 2, 0));
    RecoverySession::FailLevel();
    harness.Step(3);
    // Still moving freely: the freeze would have zeroed it and put it to sleep.
    EXPECT_NEAR(body->velocity().x, 1.0f, 1e-3f);
    EXPECT_NEAR(body->velocity().y, 2.0f, 1e-3f);
    EXPECT_FALSE(body->IsSleeping());

    // The first of the three frames ends with the load, and the scene is configured and its level
    // begun after that. This clears the failure from above, and the same point becomes free.
    engine::SceneManager::LoadScene("Gameplay");
    harness.Step(3);
    EXPECT_FALSE(RecoverySession::IsPointerOverInterface(middle));
}

// Sets every body of the live level moving and awake.
void Shake(const std::vector<Rigidbody*>& bodies) {
    for (Rigidbody* b : bodies) {
        // Waking comes first so that bodies put to sleep by an earlier freeze take part again.
        // Both linear and angular velocity are set, so a freeze that cleared just one of them
        // would be noticed.
        b->WakeUp();
        b->SetVelocity(Vector3(3, -1, 0));
        b->SetAngularVelocity(Vector3(0, 0, 2));
    }
}

TEST_F(RecoverySessionTest, EachOutcomeFreezesTheLevelsDynamicBodiesOnce) {
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(2);
    GameObject* levels = GameObject::Find("Levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->transform().childCount(), 1u);
    // The argument true includes inactive objects, without which SpareBall and Props/Rock would be
    // missing from the four.
    std::vector<Rigidbody*> bodies =
        levels->transform().GetChild(0).gameObject().GetComponentsInChildren<Rigidbody>(true);
    ASSERT_EQ(bodies.size(), 4u);  // Ball, SpareBall, Crate (kinematic), Props/Rock (inactive)

    // A frame without an outcome comes first: the bodies stay awake in it, so the sleep found
    // later is due to the freeze and not to the physics settling them.
    Shake(bodies);
    harness.Step();
    for (Rigidbody* b : bodies)
        EXPECT_FALSE(b->IsSleeping()) << "no outcome yet: " << b->gameObject().name();

    RecoverySession::FailLevel();
    harness.Step();
    for (Rigidbody* b : bodies) {
        SCOPED_TRACE(b->gameObject().name());
        if (b->isKinematic) {
            // The physics moves kinematic bodies only as told; the freeze leaves them be.
            EXPECT_FALSE(b->IsSleeping());
        } else {
            EXPECT_EQ(b->velocity(), Vector3());
            EXPECT_EQ(b->angularVelocity(), Vector3());
            EXPECT_TRUE(b->IsSleeping());
        }
    }

    // The failure still stands while the bodies are set moving again. The freeze happens once per
    // outcome, so three more frames have to leave them awake; freezing on each frame would stop
    // them again.
    Shake(bodies);
    harness.Step(3);
    for (Rigidbody* b : bodies)
        EXPECT_FALSE(b->IsSleeping()) << "frozen twice: " << b->gameObject().name();

    // A new level clears the freeze; its own outcome freezes it again.
    Level* level = levels->transform().GetChild(0).gameObject().GetComponent<Level>();
    RecoverySession::BeginLevel(level, 0, 5);
    Shake(bodies);
    harness.Step();
    EXPECT_FALSE(bodies[0]->IsSleeping());
    // Stage1 asks for two meals, so the second one completes the level. This also shows that
    // completing freezes the bodies just as failing does.
    RecoverySession::EnemyEaten();
    RecoverySession::EnemyEaten();
    ASSERT_TRUE(RecoverySession::Complete());
    harness.Step();
    EXPECT_TRUE(bodies[0]->IsSleeping());
    EXPECT_EQ(bodies[0]->velocity(), Vector3());
}

TEST_F(RecoverySessionTest, ApplyFrameRateTurnsVSyncOffAndClampsTheRate) {
    struct Case {
        int requested;
        int applied;
    };
    // Rates are held between 15 and 120. A negative request gets no special meaning here: -1
    // simply becomes 15.
    const Case cases[] = {{200, 120}, {5, 15}, {60, 60}, {120, 120}, {15, 15}, {-1, 15}};
    for (const Case& c : cases) {
        engine::Application::SetVSyncCount(1);
        game::TargetFPS::ApplyFrameRate(c.requested);
        EXPECT_EQ(engine::Application::targetFrameRate(), c.applied) << c.requested;
        EXPECT_EQ(engine::Application::vSyncCount(), 0);
    }
}

TEST_F(RecoverySessionTest, TargetFPSAppliesItsRateOnItsFirstFrame) {
    struct Case {
        int wanted;
        int applied;
    };
    // In the component a rate of 0 or less selects 60 before the limits apply, so -5 gives 60 and
    // not 15. Too high a rate is still cut, from 500 to 120.
    const Case cases[] = {{0, 60}, {-5, 60}, {90, 90}, {500, 120}};
    harness.EmptyScene();
    for (const Case& c : cases) {
        // The value -1 lies outside the allowed range, so finding it unchanged after the component
        // is added shows that the rate waits for the first frame. That wait is what lets
        // m_TargetFPS be set after AddComponent.
        engine::Application::SetTargetFrameRate(-1);
        auto* fps = harness.Create("FPS").AddComponent<game::TargetFPS>();
        fps->m_TargetFPS = c.wanted;
        EXPECT_EQ(engine::Application::targetFrameRate(), -1);
        harness.Step();
        EXPECT_EQ(engine::Application::targetFrameRate(), c.applied) << c.wanted;
    }
}

}  // namespace
