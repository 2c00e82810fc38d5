// An enemy's proximity detector: which balls of the level it reports to, and how often it looks.
#include <gtest/gtest.h>

#include "game/eating/PlayerSphereDetector.h"
#include "game/sand/Level.h"
#include "tests/game/eating/EatingFixture.h"

using eatingtest::Ball;
using eatingtest::Enemy;
using eatingtest::kFrame;
using engine::GameObject;
using engine::Vector3;
using game::PlayerSphereDetector;

namespace {

// A level with two player balls that wait long before eating, so that a reported enemy stays
// with them, and an enemy with a detector at the origin.
class DetectorTest : public eatingtest::EatingTest {
protected:
    DetectorTest() {
        levelRoot = GameObject::Create("Level");
        level = levelRoot->AddComponent<game::Level>();
        near = MakeBall(Vector3(20.0f, 0.0f, 0.0f), &levelRoot->transform(), 100.0f);
        far = MakeBall(Vector3(-20.0f, 0.0f, 0.0f), &levelRoot->transform(), 100.0f);
        game::RecoverySession::BeginLevel(level, 0, 1);
        enemy = MakeEnemy(Vector3());
        // The detector reports a child's edible part: it only needs a reference.
        enemy.collider->SetEnabled(false);
        detector = enemy.root->AddComponent<PlayerSphereDetector>();
        detector->eatableEnemy = enemy.eatable;
    }

    GameObject* levelRoot = nullptr;
    game::Level* level = nullptr;
    Ball near;
    Ball far;
    Enemy enemy;
    PlayerSphereDetector* detector = nullptr;
};

struct RangeCase {
    float detectionRadius;
    float distance;
    bool reported;
};

class DetectorRange : public DetectorTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DetectorRange, ReportsOnlyBallsWithinItsRadius) {
    const RangeCase& c = GetParam();
    detector->detectionRadius = c.detectionRadius;
    near.go->transform().SetPosition(Vector3(0.0f, c.distance, 0.0f));
    harness.Step(30);
    EXPECT_EQ(Holds(*near.eating, enemy.eatable), c.reported);
    EXPECT_FALSE(Holds(*far.eating, enemy.eatable));
}

INSTANTIATE_TEST_SUITE_P(Ranges, DetectorRange,
                         ::testing::Values(RangeCase{5.0f, 1.4f, true},     // capped, inside
                                           RangeCase{5.0f, 1.6f, false},    // capped at 1.5
                                           RangeCase{1.0f, 0.9f, true},     // as set
                                           RangeCase{1.0f, 1.1f, false}));  // as set

struct IntervalCase {
    float detectionInterval;
    float period;  // seconds between two looks
};

class DetectorInterval : public DetectorTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(DetectorInterval, LooksOncePerIntervalAtMost) {
    const IntervalCase& c = GetParam();
    detector->detectionInterval = c.detectionInterval;
    near.go->transform().SetPosition(Vector3(0.8f, 0.0f, 0.0f));
    const int firstLook = StepUntil([&] { return Holds(*near.eating, enemy.eatable); });
    ASSERT_GT(firstLook, 0);
    EXPECT_GE(firstLook * kFrame, c.period - 1e-4f);
    EXPECT_LE(firstLook * kFrame, c.period + kFrame + 1e-4f);

    // A ball arriving just after a look waits for the next one.
    far.go->transform().SetPosition(Vector3(-0.8f, 0.0f, 0.0f));
    const int nextLook = StepUntil([&] { return Holds(*far.eating, enemy.eatable); });
    ASSERT_GT(nextLook, 0);
    EXPECT_GE(nextLook * kFrame, c.period - 1e-4f);
    EXPECT_LE(nextLook * kFrame, c.period + kFrame + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Intervals, DetectorInterval,
                         ::testing::Values(IntervalCase{0.0f, 0.05f},   // unset: the floor
                                           IntervalCase{0.02f, 0.05f},  // below the floor
                                           IntervalCase{0.3f, 0.3f}));  // as set

TEST_F(DetectorTest, AConsumedEnemyIsNotReportedAndItsClockStands) {
    detector->detectionInterval = 0.3f;
    near.go->transform().SetPosition(Vector3(0.8f, 0.0f, 0.0f));
    enemy.eatable->SetIsConsumed(true);
    harness.Step(60);
    EXPECT_FALSE(Holds(*near.eating, enemy.eatable));

    // The second it spent consumed did not count towards the next look.
    enemy.eatable->SetIsConsumed(false);
    const int look = StepUntil([&] { return Holds(*near.eating, enemy.eatable); });
    EXPECT_GE(look * kFrame, 0.3f - 1e-4f);
}

}  // namespace
