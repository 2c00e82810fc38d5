// The shipped player ball as a soft body: its ring of spring-held bodies stays round while the
// ball rests, rolls and lands, grows with the root's scale, and its trigger volume brings a
// touching enemy to the mouth point.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/eating/SoftbodyIncrease.h"
#include "tests/game/ShippedTemplate.h"
#include "tests/game/eating/EatingFixture.h"

using eatingtest::Enemy;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

namespace {

// One of the ring's bodies with the point of the root it rests at (root space, unscaled).
struct Node {
    Rigidbody* body = nullptr;
    SphereCollider* collider = nullptr;
    Vector3 rest;
};

// The shipped ball: the root's core body and its ring, its references and its scaler.
struct SoftBall {
    GameObject* root = nullptr;
    Rigidbody* core = nullptr;
    SphereCollider* coreCollider = nullptr;
    std::vector<Node> nodes;
    game::PlayerBall* ball = nullptr;
    game::PlayerEating* eating = nullptr;
    game::SoftbodyIncrease* scaler = nullptr;
};

// Worst deviations of the ring seen while a ball is watched.
struct RingWatch {
    // Largest distance of a node from its rest point on the core, over the root's scale.
    float worstOffRest = 0.0f;
    // Extremes of a node's distance from the core centre, over the root's scale.
    float nearest = 1e9f;
    float farthest = 0.0f;
};

// A headless scene with a flat static floor whose top is y 0, 200 m wide, and the shipped ball
// instantiated from its template. Balls and enemies keep to z 0.
class PlayerSoftBodyTest : public eatingtest::EatingTest {
protected:
    PlayerSoftBodyTest() {
        engine::Physics::Install();
        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<engine::BoxCollider>()->size = Vector3(200.0f, 1.0f, 10.0f);
    }

    // The shipped player ball with its centre at position.
    static SoftBall MakeSoftBall(Vector3 position) {
        GameObject* holder = GameObject::Create("Level");
        holder->SetActive(false);
        SoftBall b;
        b.root = engine::Instantiate(gametest::ShippedTemplate("templates/balls/PlayerBall"),
                                     &holder->transform());
        b.root->transform().SetPosition(position);
        b.core = b.root->GetComponent<Rigidbody>();
        b.coreCollider = b.root->GetComponent<SphereCollider>();
        b.ball = b.root->GetComponent<game::PlayerBall>();
        b.eating = b.root->GetComponent<game::PlayerEating>();
        b.scaler = b.root->GetComponent<game::SoftbodyIncrease>();
        for (Rigidbody* body : b.root->GetComponentsInChildren<Rigidbody>(true)) {
            if (body == b.core) continue;
            b.nodes.push_back(Node{body, body->GetComponent<SphereCollider>(),
                                   body->transform().localPosition()});
        }
        holder->SetActive(true);
        return b;
    }

    static float RootScale(const SoftBall& b) { return b.root->transform().localScale().x; }

    // Where a node's spring holds it: its rest point on the core as the core stands now.
    static Vector3 RestPoint(const SoftBall& b, const Node& n) {
        return b.core->position() + b.core->rotation() * (n.rest * RootScale(b));
    }

    // Steps frames, folding every node's state into watch after each.
    void Watch(const SoftBall& b, int frames, RingWatch& watch) {
        for (int i = 0; i < frames; ++i) {
            harness.Step(1);
            const float scale = RootScale(b);
            for (const Node& n : b.nodes) {
                const Vector3 at = n.body->position();
                watch.worstOffRest =
                    std::max(watch.worstOffRest, Vector3::Distance(at, RestPoint(b, n)) / scale);
                const float fromCore = Vector3::Distance(at, b.core->position()) / scale;
                watch.nearest = std::min(watch.nearest, fromCore);
                watch.farthest = std::max(watch.farthest, fromCore);
            }
        }
    }

    // Mean distance of the nodes from the core centre, in metres.
    static float MeanNodeDistance(const SoftBall& b) {
        float sum = 0.0f;
        for (const Node& n : b.nodes)
            sum += Vector3::Distance(n.body->position(), b.core->position());
        return sum / static_cast<float>(b.nodes.size());
    }

    static float WorldRadius(const SphereCollider& c) {
        return c.radius * c.transform().lossyScale().x;
    }

    // The ball's ring as the template builds it: nodes round the core in the play plane.
    static void ExpectARing(const SoftBall& b) {
        ASSERT_NE(b.core, nullptr);
        ASSERT_NE(b.coreCollider, nullptr);
        ASSERT_NE(b.scaler, nullptr);
        ASSERT_GE(b.nodes.size(), 6u);
        for (const Node& n : b.nodes) {
            ASSERT_NE(n.collider, nullptr);
            EXPECT_NEAR(n.rest.z, 0.0f, 1e-6f);
            EXPECT_GT(n.rest.Magnitude(), 0.2f);
        }
    }
};

struct MotionCase {
    const char* what;
    Vector3 start;     // the ball's centre
    Vector3 velocity;  // given to every body of the ball at the start
    float travel;      // least metres the core moves
};

std::ostream& operator<<(std::ostream& os, const MotionCase& c) {
    return os << c.what;
}

class SoftBodyMotion : public PlayerSoftBodyTest,
                       public ::testing::WithParamInterface<MotionCase> {};

TEST_P(SoftBodyMotion, TheRingStaysRoundTheCore) {
    const MotionCase& c = GetParam();
    SoftBall b = MakeSoftBall(c.start);
    ExpectARing(b);
    if (HasFatalFailure()) return;
    b.core->SetVelocity(c.velocity);
    for (const Node& n : b.nodes)
        n.body->SetVelocity(c.velocity);

    RingWatch watch;
    Watch(b, 300, watch);
    EXPECT_GT(Vector3::Distance(b.core->position(), c.start), c.travel);
    // The core stops within a fixed step of landing; a node, held by its spring only, goes on
    // for about one more step (0.24 m at 12 m/s) before it turns back.
    EXPECT_LT(watch.worstOffRest, 0.4f) << "a node strayed from its place on the core";
    EXPECT_GT(watch.nearest, 0.05f) << "the ring collapsed";
    EXPECT_LT(watch.farthest, 0.7f) << "the ring burst";
    // And it swings back: five seconds on, every node is at its place again.
    for (const Node& n : b.nodes) {
        EXPECT_LT(Vector3::Distance(n.body->position(), RestPoint(b, n)), 0.03f);
        EXPECT_NEAR(n.body->position().z, 0.0f, 1e-4f);
    }
    EXPECT_NEAR(b.core->position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(b.core->position().y, 0.5f, 0.02f) << "on the floor";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftBodyMotion,
    ::testing::Values(
        // Resting on the floor: nothing but the settling.
        MotionCase{"Resting", Vector3(0.0f, 0.5f, 0.0f), Vector3::Zero(), -1.0f},
        // Thrown along the floor at 10 m/s, spinning up to 20 rad/s as it rolls.
        MotionCase{"RollingFast", Vector3(-60.0f, 0.5f, 0.0f), Vector3(10.0f, 0.0f, 0.0f), 10.0f},
        // Dropped 6 m onto the floor, landing at about 11 m/s.
        MotionCase{"DroppedFromHigh", Vector3(0.0f, 6.5f, 0.0f), Vector3::Zero(), 5.0f},
        // Flung down and sideways at once, as a ball tumbling off a ledge: 12 m/s at impact.
        MotionCase{"ThrownDown", Vector3(0.0f, 4.5f, 0.0f), Vector3(6.0f, -8.0f, 0.0f), 5.0f}));

TEST_F(PlayerSoftBodyTest, ARestingBallFallsAsleep) {
    SoftBall b = MakeSoftBall(Vector3(0.0f, 2.0f, 0.0f));
    ExpectARing(b);
    if (HasFatalFailure()) return;
    harness.StepSeconds(6.0);
    // The springs keep no ball awake for ever, so a ball in its start hole can wait for a dig.
    EXPECT_TRUE(b.core->IsSleeping());
    for (const Node& n : b.nodes)
        EXPECT_TRUE(n.body->IsSleeping());
    EXPECT_NEAR(b.core->position().y, WorldRadius(*b.coreCollider), 0.02f);
}

struct GrowthCase {
    const char* what;
    float from;       // the root's scale before
    float to;         // the target given to the scaler
    float rollSpeed;  // m/s along the floor while it changes
};

std::ostream& operator<<(std::ostream& os, const GrowthCase& c) {
    return os << c.what;
}

class SoftBodyGrowth : public PlayerSoftBodyTest,
                       public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(SoftBodyGrowth, TheWholeBodyScalesWithTheRoot) {
    const GrowthCase& c = GetParam();
    SoftBall b = MakeSoftBall(Vector3(-20.0f, 0.5f * c.from, 0.0f));
    ExpectARing(b);
    if (HasFatalFailure()) return;
    b.root->transform().SetLocalScale(Vector3::One() * c.from);
    harness.StepSeconds(1.0);
    if (c.rollSpeed != 0.0f) {
        const Vector3 push(c.rollSpeed, 0.0f, 0.0f);
        b.core->SetVelocity(push);
        for (const Node& n : b.nodes)
            n.body->SetVelocity(push);
        harness.StepSeconds(0.5);
    }
    const float spreadBefore = MeanNodeDistance(b);
    const float nodeBefore = WorldRadius(*b.nodes.front().collider);
    const float coreBefore = WorldRadius(*b.coreCollider);

    b.scaler->ChangeScale(c.to - b.scaler->targetScale());
    ASSERT_TRUE(b.scaler->LastChangeApplied());
    RingWatch watch;
    Watch(b, 90, watch);

    const float ratio = c.to / c.from;
    ASSERT_FLOAT_EQ(RootScale(b), c.to) << "the smoothing has ended";
    EXPECT_NEAR(MeanNodeDistance(b) / spreadBefore, ratio, 0.05f * ratio);
    EXPECT_NEAR(WorldRadius(*b.coreCollider) / coreBefore, ratio, 1e-4f);
    for (const Node& n : b.nodes)
        EXPECT_NEAR(WorldRadius(*n.collider) / nodeBefore, ratio, 1e-4f);
    EXPECT_LT(watch.worstOffRest, 0.15f) << "a node strayed from its place on the core";
    EXPECT_LT(watch.farthest, 0.6f) << "a node was flung away";
    // Still on the floor, neither sunk into it nor bounced off it.
    EXPECT_NEAR(b.core->position().y, 0.5f * c.to, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftBodyGrowth,
    ::testing::Values(GrowthCase{"GrowsAtRest", 1.0f, 1.5f, 0.0f},
                      GrowthCase{"GrowsWhileRolling", 1.0f, 1.5f, 4.0f},
                      // The whole range of the shipped bounds in one step, and back.
                      GrowthCase{"GrowsToTheMaximum", 1.0f, 1.6f, 0.0f},
                      GrowthCase{"ShrinksBack", 1.5f, 1.0f, 0.0f}));

struct DropCase {
    const char* what;
    float ballScale;  // reached through the scaler before the drop
    float dropX;      // the enemy's x over the ball's centre
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) {
    return os << c.what;
}

class SoftBodyTrigger : public PlayerSoftBodyTest,
                        public ::testing::WithParamInterface<DropCase> {};

TEST_P(SoftBodyTrigger, AnEnemyDroppedOnTheBallIsEatenAtTheMouth) {
    const DropCase& c = GetParam();
    SoftBall b = MakeSoftBall(Vector3(0.0f, 0.5f, 0.0f));
    ASSERT_NE(b.ball, nullptr);
    ASSERT_NE(b.eating, nullptr);
    const engine::Transform* mouth = b.ball->EatPosition();
    ASSERT_NE(mouth, nullptr) << "the template names the mouth point";
    ASSERT_NE(mouth, &b.root->transform());
    if (c.ballScale != 1.0f) {
        b.scaler->Initialize();
        b.scaler->ChangeScale(c.ballScale - b.scaler->targetScale());
    }
    harness.StepSeconds(1.5);
    ASSERT_FLOAT_EQ(RootScale(b), c.ballScale);

    // An enemy of the fixture: no detector of its own, so only the ball's trigger can queue it.
    Enemy e = MakeEnemy(Vector3(c.dropX, 3.0f, 0.0f));
    e.body->useGravity = true;
    e.body->constraints = engine::RigidbodyConstraints::FreezePositionZ |
                          engine::RigidbodyConstraints::FreezeRotationX |
                          engine::RigidbodyConstraints::FreezeRotationY;
    const int queued = StepUntil([&] { return Holds(*b.eating, e.eatable); }, 120);
    ASSERT_GT(queued, 0) << "the enemy was never queued";
    // Queued on touching: within reach of the ball's surface, not from afar.
    const float gap = Vector3::Distance(e.root->transform().position(), b.core->position()) -
                      WorldRadius(*b.coreCollider) - e.collider->radius;
    EXPECT_LT(gap, 0.2f * c.ballScale);

    ASSERT_GT(StepUntil([&] { return e.eatable->IsConsumed(); }, 120), 0);
    EXPECT_LT(Vector3::Distance(e.root->transform().position(), mouth->position()), 0.15f)
        << "eaten at the mouth point";
    EXPECT_FALSE(e.root->activeSelf());
    EXPECT_EQ(b.eating->EatenCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftBodyTrigger,
                         ::testing::Values(DropCase{"OnTop", 1.0f, 0.0f},
                                           // Glancing off the shoulder, rolling away after.
                                           DropCase{"OnTheShoulder", 1.0f, 0.55f},
                                           DropCase{"OnAGrownBall", 1.5f, 0.0f}));

}  // namespace
