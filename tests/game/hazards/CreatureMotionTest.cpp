// Creatures on real sand: an enemy creeps towards a ball it can see through a dug trench and
// not through sand; a stinging creature flies at the nearest ball whatever lies between; both
// move in the x-y plane only and stop once the level is over. A ball's extra weight pulls it
// down whatever its mass.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/eating/PlayerEating.h"
#include "game/hazards/BeeController3D.h"
#include "game/hazards/EnemyLookAtPlayer.h"
#include "game/hazards/PlayerMovement.h"
#include "tests/game/hazards/HazardFixture.h"

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using game::RecoverySession;

namespace {

class CreatureMotionTest : public hazardtest::HazardTest {
protected:
    // An enemy in a pit on the left, a ball in a pit on the right, 4 m apart on level ground.
    void TwoPits(bool trench) {
        enemy = &Enemy(-2.0f, -4.0f);
        ball = &Ball(2.0f, -4.0f);
        look = enemy->AddComponent<game::EnemyLookAtPlayer>();
        look->detectionDistance = 6.0f;
        look->sandLayer.value = SandMask();
        look->moveSpeed = 6.0f;
        Begin();
        Pit(-2.0f, -4.0f);
        Pit(2.0f, -4.0f);
        if (trench) Dig(-2.0f, -4.0f, 2.0f, -4.0f);
        // Both settle in their pits before anything is compared.
        harness.Step(30);
        startX = enemy->transform().position().x;
    }

    GameObject* enemy = nullptr;
    GameObject* ball = nullptr;
    game::EnemyLookAtPlayer* look = nullptr;
    float startX = 0.0f;
};

TEST_F(CreatureMotionTest, AnEnemyCreepsToABallItSeesThroughATrench) {
    TwoPits(true);
    harness.Step(30);
    EXPECT_FALSE(look->blocked());
    EXPECT_EQ(look->player(), ball->GetComponent<game::PlayerEating>());
    EXPECT_GT(enemy->transform().position().x, startX + 0.5f);
    EXPECT_FLOAT_EQ(enemy->transform().position().z, hazardtest::kDepth);
}

TEST_F(CreatureMotionTest, AnEnemyBehindSandNoticesTheBallButStays) {
    TwoPits(false);
    harness.Step(60);
    EXPECT_EQ(look->player(), ball->GetComponent<game::PlayerEating>());
    EXPECT_TRUE(look->blocked());
    // It rocks in its own pit (centred on x -2) and goes no further.
    EXPECT_LT(enemy->transform().position().x, -1.5f);
    // Digging the sand away between where the two have settled lets the chase start within a
    // scan.
    const Vector3 from = enemy->transform().position();
    const Vector3 to = ball->transform().position();
    Dig(from.x, from.y, to.x, to.y);
    harness.Step(8);
    EXPECT_FALSE(look->blocked());
    harness.Step(40);
    EXPECT_GT(enemy->transform().position().x, -1.0f);
}

TEST_F(CreatureMotionTest, AnEnemyStopsPushingOnceTheLevelIsOver) {
    TwoPits(true);
    harness.Step(10);
    RecoverySession::SetFailed(true);
    const float vx = enemy->GetComponent<Rigidbody>()->velocity().x;
    harness.Step(20);
    EXPECT_LE(enemy->GetComponent<Rigidbody>()->velocity().x, vx + 0.01f);
}

// A creature as the templates build one: a weightless body whose trigger passes through sand.
struct Bee {
    Rigidbody* body = nullptr;
    game::BeeController3D* controller = nullptr;
};

class BeeTest : public hazardtest::HazardTest {
protected:
    Bee MakeBee(float x, float y) {
        GameObject& go = Make("Bee", x, y);
        Bee b;
        b.body = go.AddComponent<Rigidbody>();
        b.body->useGravity = false;
        auto* trigger = go.AddComponent<engine::SphereCollider>();
        trigger->radius = 0.3f;
        trigger->isTrigger = true;
        b.controller = go.AddComponent<game::BeeController3D>();
        b.controller->speed = 3.0f;
        b.controller->randomness = 0.0f;
        b.controller->turnSpeed = 10.0f;
        return b;
    }
};

TEST_F(BeeTest, ChasesTheNearestBallThroughSandInThePlaneAndHoldsStillAtTheOutcome) {
    GameObject& nearBall = Ball(2.0f, -4.0f);
    Ball(-3.5f, -4.0f);
    Bee bee = MakeBee(0.0f, 2.0f);
    Begin();
    Pit(2.0f, -4.0f);
    Pit(-3.5f, -4.0f);
    harness.Step(20);
    EXPECT_EQ(bee.controller->target.get(), &nearBall);
    Vector3 towards = nearBall.transform().position() - bee.body->position();
    towards.z = 0.0f;
    const Vector3 v = bee.body->velocity();
    EXPECT_NEAR(v.Magnitude(), 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_GT(Vector3::Dot(v.Normalized(), towards.Normalized()), 0.999f);
    // It turns to look where it flies.
    EXPECT_GT(Vector3::Dot(bee.body->rotation() * Vector3::Forward(), towards.Normalized()), 0.9f);

    RecoverySession::SetFailed(true);
    harness.Step(2);
    EXPECT_EQ(bee.body->velocity(), Vector3::Zero());
}

TEST_F(BeeTest, NegativeSpeedStandsStillAndNoiseBendsTheHeading) {
    Ball(2.0f, -4.0f);
    Bee still = MakeBee(0.0f, 2.0f);
    still.controller->speed = -1.0f;
    Bee wild = MakeBee(-2.0f, 2.0f);
    wild.controller->randomness = 50.0f;
    wild.controller->wanderSpeed = 0.7f;
    Begin();
    Pit(2.0f, -4.0f);
    harness.Step(10);
    EXPECT_EQ(still.body->velocity(), Vector3::Zero());
    // With the noise far outweighing the heading, successive headings differ widely.
    const Vector3 first = wild.body->velocity().Normalized();
    harness.Step(90);
    const Vector3 later = wild.body->velocity().Normalized();
    EXPECT_NEAR(wild.body->velocity().Magnitude(), 3.0f, 1e-3f);
    EXPECT_LT(Vector3::Dot(first, later), 0.9f);
}

struct WeightCase {
    const char* what;
    float downValue;
    float mass;
    bool onChild;  // the component sits below the body's object
    bool kinematic;
    float fallSpeed;  // after 0.5 s
};

std::ostream& operator<<(std::ostream& os, const WeightCase& c) {
    return os << c.what;
}

class BallWeight : public hazardtest::HazardTest,
                   public ::testing::WithParamInterface<WeightCase> {};

TEST_P(BallWeight, AddsItsDownwardAccelerationWhateverTheMass) {
    const WeightCase& c = GetParam();
    // In front of the sand, where nothing touches it.
    GameObject& go = Make("Ball", 0.0f, 4.0f);
    go.transform().SetPosition(Vector3(0.0f, 4.0f, -3.0f));
    auto* body = go.AddComponent<Rigidbody>();
    body->mass = c.mass;
    body->isKinematic = c.kinematic;
    go.AddComponent<engine::SphereCollider>()->radius = 0.5f;
    GameObject& holder = c.onChild ? *GameObject::Create("Weight", &go.transform()) : go;
    holder.AddComponent<game::PlayerMovement>()->downValue = c.downValue;
    Begin();
    harness.StepSeconds(0.5);
    EXPECT_NEAR(-body->velocity().y, c.fallSpeed, 0.25f);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
}

// Gravity alone is 9.81 m/s^2: 4.9 m/s after 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, BallWeight,
    ::testing::Values(WeightCase{"none", 0.0f, 1.0f, false, false, 4.9f},
                      WeightCase{"light", 10.0f, 1.0f, false, false, 9.9f},
                      WeightCase{"heavy", 10.0f, 8.0f, false, false, 9.9f},
                      WeightCase{"body_on_a_parent", 10.0f, 1.0f, true, false, 9.9f},
                      WeightCase{"kinematic", 10.0f, 1.0f, false, true, 0.0f}));

}  // namespace
