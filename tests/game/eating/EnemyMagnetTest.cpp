// The magnet flight of an enemy to a player ball: its duration and arc, what it follows, where it
// delivers, and how an aborted flight gives the enemy its physics back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Destroy.h"
#include "engine/physics/BoxCollider.h"
#include "game/eating/EnemyMagnet.h"
#include "tests/game/eating/EatingFixture.h"

using eatingtest::Ball;
using eatingtest::Enemy;
using eatingtest::kFrame;
using engine::GameObject;
using engine::Vector3;
using game::EnemyMagnet;
using game::RecoverySession;

namespace {

// A ball at the origin (mouth at (0.5, 0, 0)) that waits long before eating, so that a
// delivered enemy stays where the flight left it, and an enemy six metres to its left with a
// magnet on its root.
class MagnetTest : public eatingtest::EatingTest {
public:
    // The step at the end gives the new components one frame before a test calls Collect.
    MagnetTest() {
        ball = MakeBall(Vector3(), nullptr, 100.0f);
        enemy = MakeEnemy(Vector3(-6.0f, 0.0f, 0.0f));
        magnet = enemy.root->AddComponent<EnemyMagnet>();
        harness.Step(1);
    }

    Vector3 EnemyAt() const { return enemy.root->transform().position(); }

    Ball ball;
    Enemy enemy;
    EnemyMagnet* magnet = nullptr;
};

// The duration asked for and the one expected after limiting to 0.2 to 2 seconds.
struct DurationCase {
    float asked;
    float flown;
};

class MagnetDuration : public MagnetTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(MagnetDuration, FlightsLastBetweenAFifthAndTwoSeconds) {
    const float start = engine::Time::time();
    magnet->Collect(ball.eating, GetParam().asked);
    ASSERT_TRUE(magnet->IsFlying());
    // StepUntil gives -1 after 600 frames, or ten seconds, so a result above 0 means that the
    // flight ended in time.
    ASSERT_GT(StepUntil([&] { return !magnet->IsFlying(); }), 0);
    const float flown = engine::Time::time() - start;
    EXPECT_GE(flown, GetParam().flown - 1e-4f);
    // Landing is seen only at a frame's end, so a flight may overrun by up to one frame: 0.05 s
    // asked becomes 0.2 to about 0.217 s. The 1e-4 covers rounding.
    EXPECT_LE(flown, GetParam().flown + kFrame + 1e-4f);
    EXPECT_TRUE(Holds(*ball.eating, enemy.eatable));
    EXPECT_LT(Vector3::Distance(EnemyAt(), ball.mouth->position()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Durations, MagnetDuration,
                         ::testing::Values(DurationCase{0.05f, 0.2f},   // too short
                                           DurationCase{5.0f, 2.0f},    // too long
                                           DurationCase{0.7f, 0.7f}));  // the booster's

// An arcHeight of zero or below falls back to a peak of 1.25, and larger values stop at 3.
struct ArcCase {
    float arcHeight;
    float peak;
};

class MagnetArc : public MagnetTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(MagnetArc, TheArcPeaksAtMidFlight) {
    magnet->arcHeight = GetParam().arcHeight;
    magnet->Collect(ball.eating, 1.0f);
    Vector3 highest = EnemyAt();
    // Samples the position after each frame and keeps the highest, so both the peak's height and
    // its place along the path can be checked.
    while (magnet->IsFlying()) {
        harness.Step(1);
        if (EnemyAt().y > highest.y) highest = EnemyAt();
    }
    // The straight path runs at y 0, from x -6 to the mouth at x 0.5.
    EXPECT_NEAR(highest.y, GetParam().peak, 2e-3f);
    // Halfway between -6 and 0.5 is -2.75. The tolerance is wide because the enemy covers about
    // 0.11 m a frame on average, and the top is flat enough for a neighbouring frame to win.
    EXPECT_NEAR(highest.x, (-6.0f + 0.5f) / 2.0f, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Arcs, MagnetArc,
                         ::testing::Values(ArcCase{0.0f, 1.25f},    // unset
                                           ArcCase{-4.0f, 1.25f},   // negative
                                           ArcCase{2.0f, 2.0f},     // as set
                                           ArcCase{10.0f, 3.0f}));  // capped

// The ball rises 40 times 0.05, or 2 m, during a flight of about 60 frames. Landing at the mouth's
// new height shows that the target is read again on the way and not fixed when Collect is called.
TEST_F(MagnetTest, AMovingBallIsFollowedToItsMouth) {
    magnet->Collect(ball.eating, 1.0f);
    for (int i = 0; i < 40; ++i) {
        ball.go->transform().SetPosition(ball.go->transform().position() +
                                         Vector3(0.0f, 0.05f, 0.0f));
        harness.Step(1);
    }
    ASSERT_GT(StepUntil([&] { return !magnet->IsFlying(); }), 0);
    EXPECT_NEAR(ball.mouth->position().y, 2.0f, 1e-4f);
    EXPECT_LT(Vector3::Distance(EnemyAt(), ball.mouth->position()), 1e-4f);
}

TEST_F(MagnetTest, ADeliveredEnemyStaysFrozenForEating) {
    magnet->Collect(ball.eating, 0.2f);
    ASSERT_GT(StepUntil([&] { return !magnet->IsFlying(); }), 0);
    // The flight's end is not an abort: the body stays kinematic and the collider off, so physics
    // cannot pull the enemy from the mouth while it waits.
    EXPECT_TRUE(enemy.body->isKinematic);
    EXPECT_FALSE(enemy.collider->enabled());
    EXPECT_TRUE(Holds(*ball.eating, enemy.eatable));
    // Still there a second later: the long start delay holds the meal back.
    harness.Step(60);
    EXPECT_LT(Vector3::Distance(EnemyAt(), ball.mouth->position()), 1e-4f);
    EXPECT_TRUE(enemy.body->isKinematic);
}

enum class SecondCall { DuringFlight, AfterDelivery };

class MagnetSecondCollect : public MagnetTest, public ::testing::WithParamInterface<SecondCall> {};

TEST_P(MagnetSecondCollect, DoesNothing) {
    // Far from the first ball and just as slow to eat, so an enemy sent to it would show in its
    // queue or its position.
    Ball other = MakeBall(Vector3(0.0f, 8.0f, 0.0f), nullptr, 100.0f);
    const float start = engine::Time::time();
    magnet->Collect(ball.eating, 0.5f);
    if (GetParam() == SecondCall::DuringFlight) {
        // Ten frames are 0.17 s, about a third of the way through the 0.5 s flight.
        harness.Step(10);
        magnet->Collect(other.eating, 2.0f);
    }
    ASSERT_GT(StepUntil([&] { return !magnet->IsFlying(); }), 0);
    // Had the second call been taken up, its 2 s would have stretched the flight past this limit.
    EXPECT_LE(engine::Time::time() - start, 0.5f + kFrame + 1e-4f);
    if (GetParam() == SecondCall::AfterDelivery) {
        magnet->Collect(other.eating, 2.0f);
        EXPECT_FALSE(magnet->IsFlying());
        // Half a second in which a flight wrongly begun would have carried the enemy away from the
        // mouth.
        harness.Step(30);
    }
    EXPECT_TRUE(Holds(*ball.eating, enemy.eatable));
    EXPECT_FALSE(Holds(*other.eating, enemy.eatable));
    EXPECT_LT(Vector3::Distance(EnemyAt(), ball.mouth->position()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Calls, MagnetSecondCollect,
                         ::testing::Values(SecondCall::DuringFlight, SecondCall::AfterDelivery));

// One way to end a flight early. The function gets the running fixture, which is why MagnetTest
// keeps its members public.
struct AbortCase {
    const char* name;
    std::function<void(MagnetTest&)> abort;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AbortCase. It prints the name in place of the struct's raw bytes.
void PrintTo(const AbortCase& c, std::ostream* os) {
    *os << c.name;
}

class MagnetAborted : public MagnetTest, public ::testing::WithParamInterface<AbortCase> {};

// The part's states are the opposite of the root's. Switching all physics back on would pass for
// the root and fail for the part, so each body and collider has to return to the state it had
// before the flight.
TEST_P(MagnetAborted, DropsTheEnemyWhereItIsWithItsPhysicsAsBefore) {
    // A second part below the root: a kinematic body and a collider switched off beforehand.
    GameObject* part = GameObject::Create("Part", &enemy.root->transform());
    auto* partBody = part->AddComponent<engine::Rigidbody>();
    partBody->isKinematic = true;
    auto* partCollider = part->AddComponent<engine::BoxCollider>();
    partCollider->SetEnabled(false);

    const float depth = EnemyAt().z;
    magnet->Collect(ball.eating, 1.0f);
    // Gravity only matters once the flight has let go.
    enemy.body->useGravity = true;
    // A third of the one-second flight: high enough on the arc and near enough to the camera for
    // the checks on position to mean something.
    harness.Step(20);
    // These are fatal because the restored states prove nothing unless the flight had changed them
    // first.
    ASSERT_TRUE(enemy.body->isKinematic);
    ASSERT_FALSE(enemy.collider->enabled());
    const Vector3 left = EnemyAt();
    ASSERT_GT(left.y, 0.5f);

    GetParam().abort(*this);
    // One step, so that aborts noticed only in an update take effect too. The 0.01 m allowed on x
    // and y leaves room for the small drop in that step.
    harness.Step(1);
    EXPECT_FALSE(magnet->IsFlying());
    EXPECT_FALSE(enemy.body->isKinematic);
    EXPECT_TRUE(enemy.collider->enabled());
    EXPECT_TRUE(partBody->isKinematic);
    EXPECT_FALSE(partCollider->enabled());
    // Where it was seen, back at the depth it flew from (mid-flight it came towards the camera).
    EXPECT_NEAR(EnemyAt().x, left.x, 0.01f);
    EXPECT_NEAR(EnemyAt().y, left.y, 0.01f);
    EXPECT_NEAR(EnemyAt().z, depth, 1e-4f);
    EXPECT_LT(left.z, depth - 1.0f) << "in flight it comes out over the sand";

    // From there it falls straight down.
    harness.Step(30);
    EXPECT_LT(EnemyAt().y, left.y - 0.1f);
    // No sideways speed may be left over from the flight, or the enemy would drift while it falls.
    EXPECT_NEAR(EnemyAt().x, left.x, 1e-3f);
}

// The last argument names each test after its case. GoogleTest needs those names to be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Aborts, MagnetAborted,
    ::testing::Values(
        AbortCase{"LevelFailed", [](MagnetTest&) { RecoverySession::FailLevel(); }},
        AbortCase{"LevelComplete",
                  [](MagnetTest&) {
                      // The fixture starts with nothing eaten of a target of 100. Lowering the
                      // target to 1 and then counting one meal reaches it.
                      RecoverySession::SetTarget(1);
                      RecoverySession::SetEaten(1);
                  }},
        AbortCase{"Cancelled", [](MagnetTest& fixture) { fixture.magnet->Cancel(); }},
        AbortCase{"MagnetDisabled", [](MagnetTest& fixture) { fixture.magnet->SetEnabled(false); }},
        AbortCase{"BallDestroyed",
                  [](MagnetTest& fixture) { engine::DestroyImmediate(fixture.ball.go); }}),
    [](const ::testing::TestParamInfo<AbortCase>& param) { return param.param.name; });

TEST_F(MagnetTest, AnAbortedEnemyCanBeCollectedAgain) {
    magnet->Collect(ball.eating, 1.0f);
    harness.Step(10);
    RecoverySession::FailLevel();
    harness.Step(1);
    ASSERT_FALSE(magnet->IsFlying());
    // The failure has to be lifted first, since a failed level ends a flight.
    RecoverySession::SetFailed(false);
    magnet->Collect(ball.eating, 0.3f);
    EXPECT_TRUE(magnet->IsFlying());
    ASSERT_GT(StepUntil([&] { return !magnet->IsFlying(); }), 0);
    EXPECT_TRUE(Holds(*ball.eating, enemy.eatable));
}

TEST_F(MagnetTest, AConsumedEnemyDoesNotFly) {
    enemy.eatable->SetIsConsumed(true);
    magnet->Collect(ball.eating, 0.7f);
    EXPECT_FALSE(magnet->IsFlying());
    harness.Step(60);
    // Compared exactly: after a second the enemy has not been moved at all, and its physics was
    // never switched off.
    EXPECT_EQ(EnemyAt(), Vector3(-6.0f, 0.0f, 0.0f));
    EXPECT_FALSE(enemy.body->isKinematic);
    EXPECT_TRUE(enemy.collider->enabled());
}

TEST_F(MagnetTest, AnyPartOfABallLeadsToItsEatingQueue) {
    // The shell has no eating component of its own, so the queue can be found only by way of its
    // parent.
    GameObject* shell = GameObject::Create("Shell", &ball.go->transform());
    GameObject* stray = GameObject::Create("Stray");
    // The refused calls come first, because a flight already under way would make the IsFlying
    // checks on them useless.
    magnet->MagnetEffect(stray, 0.7f);
    EXPECT_FALSE(magnet->IsFlying());
    magnet->MagnetEffect(nullptr, 0.7f);
    EXPECT_FALSE(magnet->IsFlying());
    magnet->MagnetEffect(shell, 0.7f);
    EXPECT_TRUE(magnet->IsFlying());
    ASSERT_GT(StepUntil([&] { return !magnet->IsFlying(); }), 0);
    EXPECT_TRUE(Holds(*ball.eating, enemy.eatable));
}

}  // namespace
