// Fans in the sand: the wind lifts a ball in its box up to a speed limit, sand between the fan
// and a ball shelters it until dug away, a narrow box is half a metre wide, and a body is blown
// once however many of its colliders stand in the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "engine/core/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hazards/FanController.h"
#include "tests/game/hazards/HazardFixture.h"

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class FanTest : public hazardtest::HazardTest {
protected:
    // A fan at (x, y) blowing up along world +Y through a box 4 m long.
    game::FanController& Fan(float x, float y, float width = 1.5f) {
        auto* fan = Make("Fan", x, y).AddComponent<game::FanController>();
        fan->maxDistance = 4.0f;
        fan->fanWidth = width;
        fan->upwardForce = 30.0f;
        fan->maxUpwardSpeed = 2.0f;
        fan->horizontalForce = 0.0f;
        fan->playerLayer.value = engine::LayerMask::GetMask({"Default"});
        fan->sandLayer.value = SandMask();
        return *fan;
    }
};

TEST_F(FanTest, LiftsABallInItsBoxNoFasterThanItsLimit) {
    Fan(0.0f, -6.0f);
    GameObject& ball = Ball(0.0f, -4.5f);
    Begin();
    Dig(0.0f, -6.0f, 0.0f, -1.0f);
    const float start = ball.transform().position().y;
    float fastest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        harness.Step(1);
        fastest = std::max(fastest, ball.GetComponent<Rigidbody>()->velocity().y);
    }
    EXPECT_GT(ball.transform().position().y, start + 0.5f);
    // One step's push may carry it past the limit, never more.
    EXPECT_LT(fastest, 2.0f + 30.0f * 0.02f + 0.05f);
}

TEST_F(FanTest, SandBetweenShieldsABallUntilItIsDugAway) {
    Fan(0.0f, -6.5f);
    GameObject& ball = Ball(0.0f, -3.5f);
    Begin();
    Pit(0.0f, -3.5f);
    harness.Step(60);
    const float rest = ball.transform().position().y;
    harness.Step(30);
    EXPECT_NEAR(ball.transform().position().y, rest, 0.1f);
    Dig(0.0f, -6.5f, 0.0f, rest);
    harness.Step(60);
    EXPECT_GT(ball.transform().position().y, rest + 0.5f);
}

struct WidthCase {
    float fanWidth;
    float probeX;  // the probe's offset across the fan
    bool blown;
};

std::ostream& operator<<(std::ostream& os, const WidthCase& c) {
    return os << "width " << c.fanWidth << " at " << c.probeX;
}

class FanWidth : public FanTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(FanWidth, BlowsEachBodyInItsBoxOnce) {
    const WidthCase& c = GetParam();
    game::FanController& fan = Fan(0.0f, -5.0f, c.fanWidth);
    fan.maxUpwardSpeed = 1000.0f;
    // A weightless probe with two small spheres, both in the box when either is, in the
    // undug sand where nothing shelters it.
    GameObject& probe = Make("Probe", c.probeX, -4.5f);
    auto* body = probe.AddComponent<Rigidbody>();
    body->useGravity = false;
    probe.AddComponent<engine::SphereCollider>()->radius = 0.05f;
    GameObject* part = GameObject::Create("Part", &probe.transform());
    part->transform().SetLocalPosition(Vector3(0.0f, 0.1f, 0.0f));
    part->AddComponent<engine::SphereCollider>()->radius = 0.05f;
    Begin();
    harness.Step(12);  // 0.2 s: 10 fixed steps, still well inside the box
    const float expected = c.blown ? 30.0f * 0.2f : 0.0f;
    EXPECT_NEAR(body->velocity().y, expected, 30.0f * 0.02f + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Widths, FanWidth,
                         ::testing::Values(WidthCase{0.0f, 0.2f, true},     // acts as 0.5 wide
                                           WidthCase{0.0f, 0.35f, false},   //
                                           WidthCase{2.0f, 0.9f, true},     //
                                           WidthCase{2.0f, 1.2f, false}));  //

}  // namespace
