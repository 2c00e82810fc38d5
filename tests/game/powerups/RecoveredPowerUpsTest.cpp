// Boosters carried out in a level: when each one runs, what the shield saves, where the magnet
// sends the enemies, and how the sand booster's tornado sweeps hurdles away.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/eating/EnemyMagnet.h"
#include "game/eating/PlayerEating.h"
#include "game/powerups/RecoveredMagnetPulse.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "game/powerups/SandHurdleEffect.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "tests/game/eating/EatingFixture.h"
#include "tests/game/session/SessionFixture.h"

using engine::GameObject;
using engine::Vector3;
using game::PowerUpType;
using game::RecoveredPowerUps;
using game::RecoverySession;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A shipped level in the Gameplay scene, played headless the way the program plays it.
class PowerUpsTest : public sessiontest::SessionTest {
protected:
    PowerUpsTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}

    // Starts level index (0-based) with an optional input script; true once it runs.
    bool StartLevel(int index, const char* script = nullptr) {
        if (script != nullptr) {
            std::string error;
            std::optional<engine::InputScript> input = engine::InputScript::Load(
                testkit::Harness::DefaultContentRoot() + "/" + script, error);
            if (!input) {
                ADD_FAILURE() << error;
                return false;
            }
            engine::Engine::AddModule(
                std::make_unique<engine::InputScriptPlayer>(std::move(*input)));
        }
        engine::Prefs::SetInt("Recovery.Level", index);
        if (!harness.StartGame("Gameplay")) return false;
        harness.Step(2);
        return RecoveredPowerUps::ForLevel() != nullptr;
    }
};

TEST_F(PowerUpsTest, ForLevelMakesOneInstanceOnTheLevelRoot) {
    ASSERT_TRUE(StartLevel(0));
    RecoveredPowerUps* first = RecoveredPowerUps::ForLevel();
    EXPECT_EQ(RecoveredPowerUps::ForLevel(), first);
    EXPECT_EQ(RecoveredPowerUps::Active(), first);
    EXPECT_EQ(first->gameObject().GetComponents<RecoveredPowerUps>().size(), 1u);
}

// Each booster runs for its default (duration 0 or less) or the given time, in scaled seconds;
// a second activation restarts the time instead of adding to it. (The magnet's time is checked
// with its flights, which complete the level.)
TEST_F(PowerUpsTest, BoostersRunForTheirTimeAndRestartInsteadOfAddingUp) {
    struct Case {
        PowerUpType type;
        float duration;
        float seconds;  // how long it runs
    };
    const Case cases[] = {
        {PowerUpType::Shield, -1.0f, 15.0f},    {PowerUpType::Shield, 0.0f, 15.0f},
        {PowerUpType::Shield, 4.0f, 4.0f},      {PowerUpType::SandBooster, 0.0f, 3.0f},
        {PowerUpType::SandBooster, 6.0f, 6.0f},
    };
    ASSERT_TRUE(StartLevel(1));
    auto active = [](const RecoveredPowerUps& p, PowerUpType type) {
        switch (type) {
            case PowerUpType::Shield:
                return p.ShieldActive();
            case PowerUpType::Magnet:
                return p.MagnetActive();
            default:
                return p.SandActive();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SCOPED_TRACE(c.duration);
        RecoveredPowerUps& p = *RecoveredPowerUps::ForLevel();
        p.Activate(c.type, c.duration);
        EXPECT_TRUE(active(p, c.type));
        harness.StepSeconds(c.seconds / 2.0);
        p.Activate(c.type, c.duration);  // restarted half way: ends c.seconds from here
        harness.StepSeconds(c.seconds - 2.0 * kFrame);
        EXPECT_TRUE(active(p, c.type)) << "still running just before its end";
        harness.StepSeconds(4.0 * kFrame);
        EXPECT_FALSE(active(p, c.type)) << "ended";
        if (RecoverySession::Failed() || RecoverySession::Complete()) break;
    }
    EXPECT_FALSE(RecoverySession::Failed());
}

// The losing script of the spikes level drops the ball onto the spikes: the shield saves it
// while it lasts, and a shield that ran out before the fall does not.
struct ShieldCase {
    float duration;
    const char* outcome;
};

class ShieldOnSpikesTest : public PowerUpsTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(ShieldOnSpikesTest, TheShieldSavesTheBallOnlyWhileItLasts) {
    ASSERT_TRUE(StartLevel(4, "input/level5_lose.json"));
    RecoveredPowerUps::ForLevel()->Activate(PowerUpType::Shield, GetParam().duration);
    harness.Step(300);
    EXPECT_EQ(RecoverySession::Failed() ? "Failed" : "Playing", std::string(GetParam().outcome));
    EXPECT_LT(engine::Time::time(), 15.0f) << "the saved case must fall within the shield";
}

INSTANTIATE_TEST_SUITE_P(Spikes, ShieldOnSpikesTest,
                         ::testing::Values(ShieldCase{-1.0f, "Playing"},
                                           ShieldCase{0.2f, "Failed"}));

TEST_F(PowerUpsTest, AfterTheOutcomeBoostersEndAndCannotStart) {
    ASSERT_TRUE(StartLevel(0));
    RecoveredPowerUps& p = *RecoveredPowerUps::ForLevel();
    p.Activate(PowerUpType::Shield, -1.0f);
    p.Activate(PowerUpType::Magnet, -1.0f);
    RecoverySession::SetFailed(true);
    EXPECT_FALSE(p.ShieldActive()) << "computed on every read";
    harness.Step(1);
    EXPECT_LE(p.shieldUntil, engine::Time::time());
    EXPECT_LE(p.magnetUntil, engine::Time::time());
    EXPECT_EQ(GameObject::Find("MagnetPulse"), nullptr) << "the rings are gone";
    RecoverySession::SetFailed(false);
    p.Activate(PowerUpType::Shield, -1.0f);
    EXPECT_FALSE(p.ShieldActive()) << "the level's end is final for its boosters";
}

// Every enemy left flies to its nearest ball, is eaten there, and the level completes; each
// ball wears a pulsing ring while the magnet runs.
class MagnetLevelTest : public PowerUpsTest, public ::testing::WithParamInterface<int> {};

TEST_P(MagnetLevelTest, EveryEnemyFliesToItsNearestBallAndTheLevelCompletes) {
    ASSERT_TRUE(StartLevel(GetParam()));
    ASSERT_FALSE(RecoverySession::Complete());
    RecoveredPowerUps& p = *RecoveredPowerUps::ForLevel();
    const float start = engine::Time::time();
    p.Activate(PowerUpType::Magnet, -1.0f);
    EXPECT_FLOAT_EQ(p.magnetUntil, start + 8.0f);
    EXPECT_TRUE(p.MagnetActive());
    const auto rings = p.gameObject().GetComponentsInChildren<game::RecoveredMagnetPulse>();
    EXPECT_EQ(rings.size(), RecoverySession::Players().size());
    harness.Step(1);
    for (const game::RecoveredMagnetPulse* ring : rings) {
        ASSERT_NE(ring->line(), nullptr);
        EXPECT_TRUE(ring->line()->enabled());
        EXPECT_EQ(ring->line()->positionCount(), game::RecoveredMagnetPulse::kPoints);
    }
    harness.StepSeconds(4.0);
    EXPECT_TRUE(RecoverySession::Complete())
        << RecoverySession::Eaten() << " of " << RecoverySession::Target();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, MagnetLevelTest, ::testing::Values(0, 1, 2, 3, 4));

// Seen from the camera the ring grows from 1.2 m to 2.1 m round its ball through each pulse
// and fades; it lies in front of the undug sand, and goes when the magnet ends.
TEST_F(PowerUpsTest, TheMagnetRingPulsesAroundItsBallUntilItExpires) {
    ASSERT_TRUE(StartLevel(0));
    GameObject& ring = *GameObject::Create("MagnetPulse");
    GameObject& ball = *GameObject::Create("Ball");
    ball.transform().SetPosition(Vector3(2.5f, -3.0f, 2.0f));
    auto* pulse = ring.AddComponent<game::RecoveredMagnetPulse>();
    pulse->Play(&ball.transform(), engine::Time::time() + 1.0f);
    const engine::Camera& camera = *engine::Camera::main();
    const Vector3 eye = camera.transform().position();
    const Vector3 seen = camera.WorldToScreenPoint(ball.transform().position());
    for (int frame = 0; frame < 50; ++frame) {
        harness.Step(1);
        const engine::LineRenderer& line = *pulse->line();
        ASSERT_TRUE(line.enabled());
        const Vector3 p0 = line.GetPosition(0);
        const Vector3 p24 = line.GetPosition(24);  // half a turn on
        const Vector3 centre = (p0 + p24) * 0.5f;
        const Vector3 onScreen = camera.WorldToScreenPoint(centre);
        EXPECT_NEAR(onScreen.x, seen.x, 0.5f) << "centred on the ball as seen";
        EXPECT_NEAR(onScreen.y, seen.y, 0.5f);
        EXPECT_LT(p0.z, 0.0f) << "in front of the sand surface";
        // The radius it would have at the ball's depth.
        const float radius = (p0.x - centre.x) * (2.0f - eye.z) / (centre.z - eye.z);
        EXPECT_GE(radius, 1.2f - 1e-3f);
        EXPECT_LE(radius, 2.1f + 1e-3f);
        const float phase = (radius - 1.2f) / 0.9f;
        EXPECT_NEAR(line.startColor().a, 1.0f - phase, 1e-3f);
    }
    harness.StepSeconds(0.3);
    EXPECT_FALSE(pulse->line()->enabled());
}

// The sand booster stands its tornado at the level's anchor, a little along the camera's view,
// sweeps the level's hurdles into it and takes it away when the booster ends; a second press
// restarts the same tornado.
TEST_F(PowerUpsTest, TheSandBoosterSweepsHurdlesIntoItsTornadoUntilItEnds) {
    ASSERT_TRUE(StartLevel(0));
    RecoveredPowerUps& p = *RecoveredPowerUps::ForLevel();
    GameObject& hurdle = *GameObject::Create("Hurdle", &p.transform());
    hurdle.transform().SetPosition(Vector3(3.0f, -2.0f, 2.0f));
    auto* sweep = hurdle.AddComponent<game::SandHurdleEffect>();
    p.Activate(PowerUpType::SandBooster, 2.0f);
    GameObject* tornado = p.tornado();
    ASSERT_NE(tornado, nullptr) << "the Tornado effect is shipped";
    EXPECT_TRUE(sweep->swept());
    EXPECT_EQ(hurdle.transform().parent(), &tornado->transform());
    harness.Step(1);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 expected = p.sandOrigin() + camera->forward() * 0.6f;
    EXPECT_NEAR((tornado->transform().position() - expected).Magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(hurdle.transform().position().z, 2.0f, 0.01f)
        << "the hurdle starts from its own depth, not one the tornado takes it to";

    harness.StepSeconds(1.0);
    p.Activate(PowerUpType::SandBooster, 2.0f);
    EXPECT_EQ(p.tornado(), tornado) << "restarted, not spawned again";
    harness.StepSeconds(2.1);
    EXPECT_EQ(p.tornado(), nullptr);
    EXPECT_EQ(GameObject::Find("Hurdle"), nullptr);
}

// A hurdle swept for 2 s is a quarter of the way in and at 51 % of its size after 1 s, and is
// gone after 2 s; it is frozen on the way and is never swept twice.
TEST_F(PowerUpsTest, AHurdleSlidesIntoTheTornadoShrinkingAndIsRemoved) {
    ASSERT_TRUE(StartLevel(0));
    RecoveredPowerUps& p = *RecoveredPowerUps::ForLevel();
    GameObject& centre = *GameObject::Create("Centre");
    centre.transform().SetPosition(Vector3(0.0f, 0.0f, 2.0f));
    GameObject& hurdle = *GameObject::Create("Hurdle", &p.transform());
    hurdle.transform().SetPosition(Vector3(4.0f, 0.0f, 2.0f));
    auto* body = hurdle.AddComponent<engine::Rigidbody>();
    auto* sweep = hurdle.AddComponent<game::SandHurdleEffect>();
    p.StartRoutine(sweep->Sweep(&centre.transform(), 2.0f));
    EXPECT_TRUE(sweep->swept());
    EXPECT_TRUE(body->isKinematic);
    harness.StepSeconds(1.0);
    EXPECT_NEAR(hurdle.transform().position().x, 3.0f, 0.1f);
    EXPECT_NEAR(hurdle.transform().localScale().x, 0.51f, 0.02f);
    p.StartRoutine(sweep->Sweep(&centre.transform(), 2.0f));  // already swept: nothing
    harness.StepSeconds(1.1);
    EXPECT_EQ(GameObject::Find("Hurdle"), nullptr);
}

}  // namespace

namespace {

using eatingtest::Ball;
using eatingtest::Enemy;

// Two balls two metres either side of the middle of a level without sand.
class MagnetChoiceTest : public eatingtest::EatingTest {
protected:
    MagnetChoiceTest() {
        level = GameObject::Create("Level");
        level->SetActive(false);
        auto* root = level->AddComponent<game::Level>();
        left = MakeBall(Vector3(-2.0f, 0.0f, 0.0f), &level->transform());
        right = MakeBall(Vector3(2.0f, 0.0f, 0.0f), &level->transform());
        root->playerBalls = {engine::Ref<GameObject>(left.go), engine::Ref<GameObject>(right.go)};
    }

    GameObject* level = nullptr;
    Ball left;
    Ball right;
};

TEST_F(MagnetChoiceTest, EachEnemyFliesToItsNearestBallAndTheFirstListedWinsATie) {
    Enemy middle = MakeEnemy(Vector3(0.0f, 3.0f, 0.0f), &level->transform());
    Enemy byRight = MakeEnemy(Vector3(3.0f, 1.0f, 0.0f), &level->transform());
    Enemy eaten = MakeEnemy(Vector3(-3.0f, 1.0f, 0.0f), &level->transform());
    eaten.eatable->SetIsConsumed(true);
    Enemy switchedOff = MakeEnemy(Vector3(-3.0f, -1.0f, 0.0f), &level->transform());
    switchedOff.eatable->SetEnabled(false);
    level->SetActive(true);
    auto* powerUps = level->AddComponent<RecoveredPowerUps>();
    powerUps->Activate(PowerUpType::Magnet, -1.0f);
    EXPECT_EQ(eaten.root->GetComponent<game::EnemyMagnet>(), nullptr);
    EXPECT_EQ(switchedOff.root->GetComponent<game::EnemyMagnet>(), nullptr);
    ASSERT_NE(middle.root->GetComponent<game::EnemyMagnet>(), nullptr);
    EXPECT_TRUE(middle.root->GetComponent<game::EnemyMagnet>()->IsFlying());

    // A second press while they fly starts no new flight.
    powerUps->Activate(PowerUpType::Magnet, -1.0f);
    EXPECT_GT(StepUntil(
                  [&] {
                      return Holds(*left.eating, middle.eatable) &&
                             Holds(*right.eating, byRight.eatable);
                  },
                  60),
              0);
    EXPECT_FALSE(Holds(*right.eating, middle.eatable));
    EXPECT_FALSE(Holds(*left.eating, switchedOff.eatable));
}

}  // namespace
