// The eating queue of a player ball: what gets queued, how a meal runs in time, how fast an
// enemy is pulled and shrunk, and what the level's outcome and the face see of it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/physics/BoxCollider.h"
#include "tests/game/eating/EatingFixture.h"

using eatingtest::Ball;
using eatingtest::Enemy;
using eatingtest::kFrame;
using engine::GameObject;
using engine::Vector3;
using game::RecoverySession;

namespace {

// The tests here put enemies into a ball's queue with RecoveryQueue, step the harness frame by
// frame, then read back the queue, the enemies' transforms and the counters. An enemy first waits
// in targets(), then leaves it to become currentTarget(), is pulled and shrunk once its delay is
// over, and ends consumed with its root inactive. Meals run one at a time in queue order. Two
// counters see a finished meal, the ball's own EatenCount() and the static RecoverySession, so the
// exact session counts expected here need a session that starts at zero.
class PlayerEatingTest : public eatingtest::EatingTest {};

// Moves a kinematic body into the ball's trigger and out again, `times` times.
void PassThrough(testkit::Harness& harness, engine::Rigidbody& body, int times) {
    // Six frames at each place let physics report the contact and then its end, so the next pass
    // is a new entry and not one long touch.
    for (int i = 0; i < times; ++i) {
        body.MovePosition(Vector3(0.5f, 0.0f, 0.0f));
        harness.Step(6);
        body.MovePosition(Vector3(6.0f, 0.0f, 0.0f));
        harness.Step(6);
    }
}

TEST_F(PlayerEatingTest, RepeatedTouchesQueueTheNearestEatableOnce) {
    // The last argument is the start delay in seconds. It has to outlast the 61 frames stepped in
    // this test (1, then 5 passes of 12); otherwise the meal would end and the queued one would
    // leave targets() before the size is checked.
    Ball b = MakeBall(Vector3(), nullptr, 10.0f);
    // The current meal waits for its long start delay while it stands inside the trigger.
    Enemy current = MakeEnemy(Vector3(-0.6f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(current.eatable);
    harness.Step(1);
    ASSERT_EQ(b.eating->currentTarget(), current.eatable);

    // A creature inside an edible shell: the collider's nearest Eatable is the creature's.
    Enemy shell = MakeEnemy(Vector3(6.0f, 0.0f, 0.0f));
    shell.body->isKinematic = true;
    GameObject* inner = GameObject::Create("Inner", &shell.root->transform());
    auto* innerEatable = inner->AddComponent<game::Eatable>();
    // The skin has no Eatable of its own. Going up from its collider, the creature's Eatable comes
    // before the shell's, which is the order this test depends on.
    GameObject* skin = GameObject::Create("Skin", &inner->transform());
    skin->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    // With the shell's own collider left on, the shell itself would touch the trigger and its
    // outer Eatable could be queued too, hiding what the skin's contact does.
    shell.collider->SetEnabled(false);
    // Something without an edible part passing through is ignored.
    engine::BoxCollider& rock = *GameObject::Create("Rock")->AddComponent<engine::BoxCollider>();
    auto* rockBody = rock.gameObject().AddComponent<engine::Rigidbody>();
    rockBody->isKinematic = true;
    rockBody->MovePosition(Vector3(6.0f, 0.0f, 0.0f));

    PassThrough(harness, *shell.body, 3);
    PassThrough(harness, *rockBody, 2);
    // The current meal touching again is not queued behind itself.
    b.eating->OnTriggerEnter(*current.collider);

    // One entry after five passes and the extra touch: the creature's second and third entries,
    // the rock and the current meal have all added nothing. The current meal is not part of
    // targets().
    ASSERT_EQ(b.eating->targets().size(), 1u);
    EXPECT_EQ(b.eating->targets().front().get(), innerEatable);
    EXPECT_EQ(b.eating->currentTarget(), current.eatable);
}

// Both values are inputs. No expected result is listed because it is the same for each pair:
// requiredBallSize must not keep an enemy from being eaten.
struct SizeCase {
    float ballScale;
    float requiredBallSize;
};

class PlayerEatingSizes : public eatingtest::EatingTest,
                          public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PlayerEatingSizes, AnyEnemyIsEatenByAnyBall) {
    Ball b = MakeBall(Vector3());
    b.go->transform().SetLocalScale(Vector3::One() * GetParam().ballScale);
    Enemy e = MakeEnemy(Vector3(3.0f, 2.0f, 0.0f));
    e.eatable->requiredBallSize = GetParam().requiredBallSize;
    b.eating->RecoveryQueue(e.eatable);
    harness.Step(60);
    EXPECT_TRUE(e.eatable->IsConsumed());
    EXPECT_FALSE(e.root->activeSelf());
    // The ball and the session keep separate counts, and one meal has to raise both by exactly
    // one.
    EXPECT_EQ(b.eating->EatenCount(), 1);
    EXPECT_EQ(RecoverySession::Eaten(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayerEatingSizes,
                         ::testing::Values(SizeCase{1.0f, 0.0f},    // nothing asked
                                           SizeCase{0.2f, 50.0f},   // a tiny ball, a big ask
                                           SizeCase{5.0f, -3.0f},   // a big ball, nonsense
                                           SizeCase{1.0f, 1e6f}));  // far beyond any ball

// The first two fields are set on the ball, the last two are the rates expected from them. The
// floors are 6 for the pull and 3 for the shrinking, applied separately: a pull of -5 gives 6, a
// shrink speed of 1 gives 3.
struct SpeedCase {
    float pullSpeed;
    float shrinkSpeed;
    float pulled;  // metres per second seen
    float shrunk;  // scale units per second seen
};

class PlayerEatingSpeeds : public eatingtest::EatingTest,
                           public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PlayerEatingSpeeds, PullAndShrinkNeverGoBelowTheirFloors) {
    const SpeedCase& c = GetParam();
    Ball b = MakeBall(Vector3());
    b.eating->pullSpeed = c.pullSpeed;
    b.eating->shrinkSpeed = c.shrinkSpeed;
    // The mouth is 10 m away along x alone, so the whole pull shows up in x, and six frames even
    // at 12 m/s leave the enemy well short of being swallowed.
    const Vector3 start(-9.5f, 0.0f, 0.0f);
    Enemy e = MakeEnemy(start);
    b.eating->RecoveryQueue(e.eatable);
    // This frame only makes the enemy current. Pulling starts with the next one, so the six frames
    // stepped afterwards are six full eating steps measured from start.
    harness.Step(1);
    ASSERT_EQ(b.eating->currentTarget(), e.eatable);
    const int frames = 6;
    harness.Step(frames);
    engine::Transform& root = e.root->transform();
    // Straight towards the mouth at (0.5, 0, 0).
    EXPECT_NEAR(root.position().x - start.x, c.pulled * kFrame * frames, 1e-4f);
    EXPECT_NEAR(root.position().y, 0.0f, 1e-6f);
    // The shrink speed is taken off the length of the scale vector, not off each axis. A scale of
    // (1, 1, 1) has length sqrt(3), about 1.73, so at 3 units per second each axis loses about
    // 1.73 per second.
    EXPECT_NEAR(root.localScale().Magnitude(), std::sqrt(3.0f) - c.shrunk * kFrame * frames, 1e-4f);
    // The shrinking keeps the enemy's proportions.
    EXPECT_FLOAT_EQ(root.localScale().x, root.localScale().z);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerEatingSpeeds,
                         ::testing::Values(SpeedCase{0.0f, 0.0f, 6.0f, 3.0f},   // unset: the floors
                                           SpeedCase{-5.0f, 1.0f, 6.0f, 3.0f},  // below the floors
                                           SpeedCase{12.0f, 4.5f, 12.0f,
                                                     4.5f}));  // above them: as set

// In these cases the gap between meals is the larger of the start delay and 0.05 s: a delay of -1
// gives 0.05, a delay of 0.2 gives 0.2.
struct TimingCase {
    float eatStartDelay;
    // Seconds from becoming the current meal to the first eating step; 0 means the next frame.
    float firstStep;
    // Least seconds from a finished meal to the next becoming current.
    float mealGap;
};

class PlayerEatingTiming : public eatingtest::EatingTest,
                           public ::testing::WithParamInterface<TimingCase> {};

TEST_P(PlayerEatingTiming, MealsStartAfterTheirDelays) {
    const TimingCase& c = GetParam();
    Ball b = MakeBall(Vector3(), nullptr, c.eatStartDelay);
    Enemy first = MakeEnemy(Vector3(1.0f, 0.0f, 0.0f));
    Enemy second = MakeEnemy(Vector3(0.0f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(first.eatable);
    b.eating->RecoveryQueue(second.eatable);

    // StepUntil gives a positive number once its condition has come true, so these assertions also
    // stop the test when the awaited state is never reached.
    ASSERT_GT(StepUntil([&] { return b.eating->currentTarget() == first.eatable; }), 0);
    const std::int64_t currentFrame = engine::Time::frameCount();
    const float currentTime = engine::Time::time();
    // Taken in the frame the enemy became current, before any pull. The first change from this
    // position marks the first eating step.
    const Vector3 resting = first.root->transform().position();
    ASSERT_GT(StepUntil([&] { return first.root->transform().position() != resting; }), 0);
    if (c.firstStep == 0.0f) {
        EXPECT_EQ(engine::Time::frameCount(), currentFrame + 1);
    } else {
        const float waited = engine::Time::time() - currentTime;
        // Steps happen only on frames, so a delay that runs out between two frames is noticed up
        // to one frame late. The allowed window is therefore one kFrame wide, with a small
        // tolerance for float time.
        EXPECT_GE(waited, c.firstStep - 1e-4f);
        EXPECT_LE(waited, c.firstStep + kFrame + 1e-4f);
    }

    ASSERT_GT(StepUntil([&] { return b.eating->EatenCount() == 1; }), 0);
    const float finished = engine::Time::time();
    float before = finished;
    // The condition also records the time of each frame in which the second meal is not yet
    // current. When it returns true, before holds the last such frame, or the finishing time if
    // there was none.
    ASSERT_GT(StepUntil([&] {
                  if (b.eating->currentTarget() == second.eatable) return true;
                  before = engine::Time::time();
                  return false;
              }),
              0);
    const float gap = engine::Time::time() - finished;
    EXPECT_GE(gap, c.mealGap - 1e-4f);
    EXPECT_LE(gap, c.mealGap + kFrame + 1e-4f);
    // The frame before was still too early.
    EXPECT_LT(before - finished, c.mealGap + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Timing, PlayerEatingTiming,
                         ::testing::Values(TimingCase{0.0f, 0.0f, 0.05f},   // no delay
                                           TimingCase{-1.0f, 0.0f, 0.05f},  // a negative one
                                           TimingCase{0.2f, 0.2f, 0.2f}));  // longer than 0.05

enum class Outcome { Failed, Complete };

class PlayerEatingOutcome : public eatingtest::EatingTest,
                            public ::testing::WithParamInterface<Outcome> {};

TEST_P(PlayerEatingOutcome, NothingIsEatenOnceTheLevelIsOver) {
    Ball b = MakeBall(Vector3());
    Enemy pulled = MakeEnemy(Vector3(-5.0f, 0.0f, 0.0f));
    Enemy queued = MakeEnemy(Vector3(-8.0f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(pulled.eatable);
    b.eating->RecoveryQueue(queued.eatable);
    // Far enough into the meal that the enemy has moved more than 1 m, but still short of the
    // mouth, so the level ends in the middle of a pull.
    harness.Step(15);
    ASSERT_TRUE(b.eating->IsEating());
    ASSERT_GT(pulled.root->transform().position().x, -4.0f);

    if (GetParam() == Outcome::Failed) {
        RecoverySession::FailLevel();
    } else {
        // The session is completed from outside, without a meal of this ball, which is why
        // EatenCount() must still be 0 at the end.
        RecoverySession::SetTarget(1);
        RecoverySession::SetEaten(1);
    }
    // Read before any further frame, so even a single pull step after the outcome would show as a
    // difference.
    const Vector3 stopped = pulled.root->transform().position();
    harness.Step(120);

    EXPECT_FALSE(b.eating->IsEating());
    EXPECT_EQ(b.eating->EatenCount(), 0);
    EXPECT_EQ(pulled.root->transform().position(), stopped);
    EXPECT_FALSE(pulled.eatable->IsConsumed());
    EXPECT_TRUE(pulled.root->activeSelf());
    // The interrupted enemy stays as the first eating step left it, collider off and body
    // kinematic. The queued one was never started, so its collider is still on.
    EXPECT_FALSE(pulled.collider->enabled());
    EXPECT_TRUE(pulled.body->isKinematic);
    EXPECT_FALSE(queued.eatable->IsConsumed());
    EXPECT_EQ(queued.root->transform().position(), Vector3(-8.0f, 0.0f, 0.0f));
    EXPECT_TRUE(queued.collider->enabled());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PlayerEatingOutcome,
                         ::testing::Values(Outcome::Failed, Outcome::Complete));

TEST_F(PlayerEatingTest, TheMealThatCompletesTheLevelLocksTheFace) {
    // With a target of two, the first meal has to leave both the session and the face open, and
    // only the second may close them.
    RecoverySession::SetTarget(2);
    Ball b = MakeBall(Vector3());
    Enemy first = MakeEnemy(Vector3(1.0f, 0.0f, 0.0f));
    Enemy second = MakeEnemy(Vector3(1.0f, 0.5f, 0.0f));
    b.eating->RecoveryQueue(first.eatable);
    b.eating->RecoveryQueue(second.eatable);
    ASSERT_GT(StepUntil([&] { return b.eating->EatenCount() == 1; }), 0);
    EXPECT_FALSE(b.face->finalLocked);
    EXPECT_FALSE(RecoverySession::Complete());
    ASSERT_GT(StepUntil([&] { return b.eating->EatenCount() == 2; }), 0);
    EXPECT_TRUE(RecoverySession::Complete());
    EXPECT_TRUE(b.face->finalLocked);
}

TEST_F(PlayerEatingTest, TheFaceHoldsItsEatLookForTheWholeMeal) {
    Ball b = MakeBall(Vector3());
    // Too short a face is stretched to 0.05 s.
    b.face->eatDuration = 0.0f;
    Enemy e = MakeEnemy(Vector3(-4.0f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(e.eatable);
    harness.Step(10);
    EXPECT_TRUE(b.face->eating);
    EXPECT_TRUE(b.face->eatHeld);
    // After ten frames the timer still shows its full value: it does not run down while eatHeld is
    // set, so the look lasts however long the pull takes.
    EXPECT_FLOAT_EQ(b.face->eatTimer, 0.05f);

    ASSERT_GT(StepUntil([&] { return b.eating->EatenCount() == 1; }), 0);
    EXPECT_FALSE(b.eating->IsEating());
    EXPECT_FALSE(b.face->eatHeld);
    // The face counts its 0.05 s down from the frame the meal ended in.
    EXPECT_TRUE(b.face->eating);
    EXPECT_GT(b.face->eatTimer, 0.0f);
    EXPECT_LE(b.face->eatTimer, 0.05f);
}

TEST_F(PlayerEatingTest, TheMealEventComesBeforeTheSessionCountsIt) {
    Ball b = MakeBall(Vector3());
    std::vector<int> sessionCounts;
    std::vector<int> ballCounts;
    // The handler runs inside the meal's final step, after the ball has raised its own count and
    // before the session has. For the first meal it sees 1 and 0, for the second 2 and 1. A
    // listener that needs the new session total cannot read it here.
    b.eating->OnEnemyEaten.Add([&] {
        sessionCounts.push_back(RecoverySession::Eaten());
        ballCounts.push_back(b.eating->EatenCount());
    });
    Enemy first = MakeEnemy(Vector3(1.0f, 0.0f, 0.0f));
    Enemy second = MakeEnemy(Vector3(2.0f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(first.eatable);
    b.eating->RecoveryQueue(second.eatable);
    harness.Step(60);
    EXPECT_EQ(sessionCounts, (std::vector<int>{0, 1}));
    EXPECT_EQ(ballCounts, (std::vector<int>{1, 2}));
    EXPECT_EQ(RecoverySession::Eaten(), 2);
}

TEST_F(PlayerEatingTest, ADestroyedMealIsNotCountedAndTheNextStartsAtOnce) {
    Ball b = MakeBall(Vector3());
    Enemy doomed = MakeEnemy(Vector3(-5.0f, 0.0f, 0.0f));
    Enemy next = MakeEnemy(Vector3(-8.0f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(doomed.eatable);
    b.eating->RecoveryQueue(next.eatable);
    harness.Step(10);
    // The enemy must already be the meal in progress; destroying one that only waits in the queue
    // would test something else.
    ASSERT_EQ(b.eating->currentTarget(), doomed.eatable);
    engine::Destroy(doomed.root);
    // Gone at the end of this frame; the next frame starts the next meal.
    harness.Step(2);
    // From here on doomed's pointers must not be used, since its object is gone. Only the next
    // enemy and the counters are read.
    EXPECT_EQ(b.eating->currentTarget(), next.eatable);
    EXPECT_EQ(b.eating->EatenCount(), 0);
    EXPECT_EQ(RecoverySession::Eaten(), 0);
}

TEST_F(PlayerEatingTest, AnEnemyQueuedByTwoBallsIsOneMealAndBothBallsMoveOn) {
    // Both balls pull and shrink the same enemy at once; whichever step swallows it counts it.
    Ball left = MakeBall(Vector3(-4.0f, 0.0f, 0.0f));
    Ball right = MakeBall(Vector3(8.0f, 0.0f, 0.0f));
    // The enemy stands between the two balls, so they pull it in opposite directions while both
    // shrink it.
    Enemy shared = MakeEnemy(Vector3(-2.0f, 0.0f, 0.0f));
    Enemy leftNext = MakeEnemy(Vector3(-9.0f, 0.0f, 0.0f));
    Enemy rightNext = MakeEnemy(Vector3(12.0f, 0.0f, 0.0f));
    left.eating->RecoveryQueue(shared.eatable);
    right.eating->RecoveryQueue(shared.eatable);
    left.eating->RecoveryQueue(leftNext.eatable);
    right.eating->RecoveryQueue(rightNext.eatable);
    ASSERT_GT(StepUntil([&] { return shared.eatable->IsConsumed(); }), 0);
    // A few frames for both balls to move on, including the one that did not swallow the enemy and
    // has to notice that its current meal is already consumed.
    harness.Step(5);
    EXPECT_EQ(RecoverySession::Eaten(), 1);
    // Which ball gets the meal is left open, so only the sum is checked.
    EXPECT_EQ(left.eating->EatenCount() + right.eating->EatenCount(), 1);
    EXPECT_EQ(left.eating->currentTarget(), leftNext.eatable);
    EXPECT_EQ(right.eating->currentTarget(), rightNext.eatable);
}

TEST_F(PlayerEatingTest, DisablingStopsTheMealButKeepsItsPlace) {
    Ball b = MakeBall(Vector3());
    Enemy e = MakeEnemy(Vector3(-5.0f, 0.0f, 0.0f));
    Enemy queued = MakeEnemy(Vector3(-8.0f, 0.0f, 0.0f));
    b.eating->RecoveryQueue(e.eatable);
    b.eating->RecoveryQueue(queued.eatable);
    harness.Step(10);
    b.eating->SetEnabled(false);
    EXPECT_FALSE(b.eating->IsEating());
    EXPECT_FALSE(b.face->eatHeld);
    // Read right after disabling, so the 30 frames that follow must not add even one pull step.
    const Vector3 held = e.root->transform().position();
    harness.Step(30);
    EXPECT_EQ(e.root->transform().position(), held);

    b.eating->SetEnabled(true);
    // Reaching two shows that the interrupted enemy was resumed and the waiting one kept its
    // place; had either been dropped, the count would stop short.
    ASSERT_GT(StepUntil([&] { return b.eating->EatenCount() == 2; }), 0);
    EXPECT_TRUE(e.eatable->IsConsumed());
    EXPECT_TRUE(queued.eatable->IsConsumed());
}

TEST_F(PlayerEatingTest, WithoutAMouthTheBallItselfEats) {
    Ball b = MakeBall(Vector3(2.0f, 1.0f, 0.0f));
    b.ball->SetEatPosition(nullptr);
    // The enemy is 2.5 m straight below the ball's centre. A pull towards a point beside the
    // centre would change x, so an unchanged x shows which target is used.
    Enemy e = MakeEnemy(Vector3(2.0f, -1.5f, 0.0f));
    b.eating->RecoveryQueue(e.eatable);
    harness.Step(10);
    // Straight up towards the ball's centre, not to the side where the mouth was.
    EXPECT_FLOAT_EQ(e.root->transform().position().x, 2.0f);
    ASSERT_GT(StepUntil([&] { return e.eatable->IsConsumed(); }), 0);
    EXPECT_LT(Vector3::Distance(e.root->transform().position(), Vector3(2.0f, 1.0f, 0.0f)), 0.15f);
}

TEST_F(PlayerEatingTest, ThePulledRootIsTheEnemysMovingParent) {
    Ball b = MakeBall(Vector3());
    GameObject* mover = GameObject::Create("Mover");
    mover->transform().SetPosition(Vector3(-3.0f, 0.0f, 0.0f));
    Enemy e = MakeEnemy(Vector3(-3.0f, 1.0f, 0.0f), &mover->transform());
    // With parent set, the mover is pulled, shrunk and switched off in place of the enemy's own
    // object, so the checks on position and active state look at the mover.
    e.eatable->parent = mover;
    b.eating->RecoveryQueue(e.eatable);
    ASSERT_GT(StepUntil([&] { return e.eatable->IsConsumed(); }), 0);
    EXPECT_FALSE(mover->activeSelf());
    EXPECT_LT(Vector3::Distance(mover->transform().position(), Vector3(0.5f, 0.0f, 0.0f)), 0.15f);
    // Its physics, below the root, was switched off on the first step.
    EXPECT_FALSE(e.collider->enabled());
    EXPECT_TRUE(e.body->isKinematic);
}

}  // namespace
