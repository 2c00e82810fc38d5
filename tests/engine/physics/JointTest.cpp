// Joints: the spring's period, and hinge links that hold a rope together until destroyed.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Rigidbody;
using engine::Vector3;

struct SpringCase {
    const char* what;
    float massA;
    float massB;  // 0: the spring holds a fixed point in the world
    float spring;
    float rest;  // min and max distance
    float stretch;
};

class PhysicsJointSpring : public PhysicsTest, public ::testing::WithParamInterface<SpringCase> {};

Rigidbody& Free(Vector3 position, float mass) {
    Rigidbody& rb = PhysicsTest::Ball(position, 0.2f, mass, true);
    rb.useGravity = false;
    rb.angularDrag = 0.0f;
    return rb;
}

// Mean time between upward crossings of zero in a sampled signal.
double MeanPeriod(const std::vector<double>& signal, double dt) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < signal.size(); ++i) {
        if (signal[i - 1] < 0.0 && signal[i] >= 0.0) {
            const double f = -signal[i - 1] / (signal[i] - signal[i - 1]);
            crossings.push_back((static_cast<double>(i - 1) + f) * dt);
        }
    }
    if (crossings.size() < 2) return 0.0;
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

TEST_P(PhysicsJointSpring, PeriodMatchesTheory) {
    const SpringCase& c = GetParam();
    const float start = c.rest + c.stretch;
    Rigidbody& a = Free({start, 0, 0}, c.massA);
    auto* spring = a.gameObject().AddComponent<engine::SpringJoint>();
    spring->spring = c.spring;
    spring->damper = 0.0f;
    spring->tolerance = 0.0f;
    spring->minDistance = spring->maxDistance = c.rest;
    spring->autoConfigureConnectedAnchor = false;
    Rigidbody* b = nullptr;
    if (c.massB > 0.0f) {
        b = &Free({0, 0, 0}, c.massB);
        spring->connectedBody = b;
    }
    std::vector<double> signal;
    const double dt = engine::Time::fixedDeltaTime();
    for (int i = 0; i < 600; ++i) {
        StepFixed(1);
        const float x = b != nullptr ? a.position().x - b->position().x : a.position().x;
        signal.push_back(x - c.rest);
    }
    const double reduced = c.massB > 0.0f ? c.massA * c.massB / (c.massA + c.massB) : c.massA;
    const double theory = 2.0 * 3.14159265358979 * std::sqrt(reduced / c.spring);
    const double measured = MeanPeriod(signal, dt);
    EXPECT_NEAR(measured, theory, 0.02 * theory) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsJointSpring,
    ::testing::Values(SpringCase{"1 kg on 20 N/m to the world", 1, 0, 20, 0, 1},
                      SpringCase{"2 kg on 50 N/m to the world", 2, 0, 50, 0, 0.5f},
                      SpringCase{"two bodies share the spring", 1, 3, 40, 0, 0.6f},
                      SpringCase{"a rest length of 1 m", 1, 0, 30, 1, 0.4f},
                      SpringCase{"squeezed below its rest length", 1, 2, 60, 1.5f, -0.5f}));

// Springs that hold a weight let their bodies sleep once at rest, and an end set moving again
// wakes the other: a weight hanging from a point in the world, and a light body hung under a
// ball resting on a floor.
TEST_F(PhysicsTest, PhysicsJointSpringBodiesAtRestSleepAndWakeTogether) {
    Box({0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& weight = Ball({-5, 3, 0}, 0.2f, 1.0f);
    auto* hook = weight.gameObject().AddComponent<engine::SpringJoint>();
    hook->spring = 40.0f;
    hook->damper = 2.0f;
    hook->autoConfigureConnectedAnchor = false;
    hook->connectedAnchor = {-5, 3, 0};

    Rigidbody& ball = Ball({2, 0.5f, 0}, 0.5f, 1.0f);
    Rigidbody& node = Ball({2, 0.5f, 0}, 0.1f, 0.05f);
    node.gameObject().transform().SetParent(&ball.transform(), true);
    auto* link = node.gameObject().AddComponent<engine::SpringJoint>();
    link->spring = 20.0f;
    link->damper = 0.5f;
    link->tolerance = 0.0f;
    link->connectedBody = &ball;
    StepSeconds(6.0);
    EXPECT_LT(weight.position().y, 3.0f - 0.2f) << "the weight should hang below its hook";
    EXPECT_TRUE(weight.IsSleeping());
    EXPECT_TRUE(ball.IsSleeping());
    EXPECT_TRUE(node.IsSleeping());

    ball.SetVelocity({3, 0, 0});
    StepSeconds(0.5);
    EXPECT_FALSE(node.IsSleeping());
    EXPECT_NEAR(node.position().x, ball.position().x, 0.2f) << "the node should follow the ball";
    EXPECT_GT(ball.position().x, 2.5f);
}

// A chain hanging from a fixed point: each chunk is a small box hinged about Z to the one above.
std::vector<Rigidbody*> HangRope(int chunks) {
    std::vector<Rigidbody*> rope;
    for (int i = 0; i < chunks; ++i) {
        engine::GameObject& go = *engine::GameObject::Create("Chunk" + std::to_string(i));
        go.transform().SetPosition({0, -0.5f - static_cast<float>(i), 0});
        go.AddComponent<engine::BoxCollider>()->size = {0.2f, 1.0f, 0.2f};
        auto* rb = go.AddComponent<Rigidbody>();
        rb->constraints = kPlanar;
        auto* hinge = go.AddComponent<engine::HingeJoint>();
        hinge->axis = {0, 0, 1};
        hinge->anchor = {0, 0.5f, 0};
        if (!rope.empty()) hinge->connectedBody = rope.back();
        rope.push_back(rb);
    }
    return rope;
}

TEST_F(PhysicsTest, PhysicsJointRopeHangsAndDestroyingALinkLetsTheRestFall) {
    std::vector<Rigidbody*> rope = HangRope(4);
    rope[3]->AddForce({5, 0, 0}, engine::ForceMode::Impulse);
    StepSeconds(2.0);
    // Links hold: neighbouring chunks' ends stay together while the rope swings.
    for (int i = 1; i < 4; ++i) {
        const Vector3 top =
            rope[static_cast<std::size_t>(i)]->transform().TransformPoint({0, 0.5f, 0});
        const Vector3 bottom =
            rope[static_cast<std::size_t>(i - 1)]->transform().TransformPoint({0, -0.5f, 0});
        EXPECT_LT(Vector3::Distance(top, bottom), 0.02f) << "link " << i;
    }
    EXPECT_LT(Vector3::Distance(rope[0]->transform().TransformPoint({0, 0.5f, 0}), {0, 0, 0}),
              0.02f);

    // Cut at chunk 2: its joint to chunk 1 goes at the end of this frame.
    engine::Destroy(rope[2]->GetComponent<engine::HingeJoint>());
    const float before = rope[3]->position().y;
    StepSeconds(1.0);
    EXPECT_LT(rope[3]->position().y, before - 3.0f);
    EXPECT_LT(rope[2]->position().y, before - 3.0f);
    EXPECT_GT(rope[1]->position().y, -3.0f) << "the part above the cut stays hung";
}

// What hangs asleep on a joint falls when the joint goes: a rope at rest cut by destroying a
// link (as the rope cutter does), and a weight on a spring whose spring goes.
struct CutCase {
    const char* name;
    bool rope;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsJointCutAtRest : public PhysicsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(PhysicsJointCutAtRest, WhatHangsAsleepFallsWhenItsJointGoes) {
    const CutCase& c = GetParam();
    Rigidbody* held = nullptr;
    engine::Joint* cut = nullptr;
    if (c.rope) {
        std::vector<Rigidbody*> rope = HangRope(4);
        held = rope[3];
        cut = rope[3]->GetComponent<engine::HingeJoint>();
    } else {
        held = &Ball({0, -1, 0}, 0.2f, 1.0f);
        auto* spring = held->gameObject().AddComponent<engine::SpringJoint>();
        spring->spring = 40.0f;
        spring->damper = 2.0f;
        spring->autoConfigureConnectedAnchor = false;
        spring->connectedAnchor = {0, 0, 0};
        cut = spring;
    }
    StepSeconds(6.0);
    ASSERT_TRUE(held->IsSleeping());
    const float before = held->position().y;
    engine::Destroy(cut);
    StepSeconds(0.5);
    EXPECT_LT(held->position().y, before - 0.8f);
}

INSTANTIATE_TEST_SUITE_P(Joints, PhysicsJointCutAtRest,
                         ::testing::Values(CutCase{"RopeLink", true}, CutCase{"Spring", false}),
                         [](const ::testing::TestParamInfo<CutCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace physicstest
