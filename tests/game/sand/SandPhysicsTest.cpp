#include <gtest/gtest.h>

#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "tests/game/ShippedTemplate.h"
#include "tests/game/sand/SandFixture.h"

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using game::Level;
using game::PlaneDeformer;

namespace {

// The shipped sand plane and player ball under a level built in code, simulated by Bullet with
// one fixed step of 0.02 s per frame. The plane stands upright at z 0 with its floor 4 m behind
// it; the balls keep to the play depth.
class SandPhysicsTest : public sandtest::SandTest {
protected:
    SandPhysicsTest() : SandTest(0.02) {
        engine::Physics::Install();
        root = GameObject::Create("Level");
        root->SetActive(false);
        level = root->AddComponent<Level>();
        GameObject* sand = engine::Instantiate(
            gametest::ShippedTemplate("templates/sand/SandPlane"), &root->transform());
        plane = sand->GetComponent<PlaneDeformer>();
    }

    // A player ball at (x, y) on the play depth, listed for a start hole.
    Rigidbody& Ball(float x, float y) {
        GameObject* ball = engine::Instantiate(
            gametest::ShippedTemplate("templates/balls/PlayerBall"), &root->transform());
        ball->transform().SetPosition(Vector3(x, y, kPlayDepth));
        level->playerBalls.emplace_back(ball);
        return *ball->GetComponent<Rigidbody>();
    }

    // Runs frames until the body sleeps or the time is up; true when it sleeps.
    bool SettleAsleep(const Rigidbody& body, double seconds) {
        for (double t = 0.0; t < seconds && !body.IsSleeping(); t += 0.02)
            harness.Step();
        return body.IsSleeping();
    }

    static constexpr float kPlayDepth = 2.0f;

    GameObject* root = nullptr;
    Level* level = nullptr;
    PlaneDeformer* plane = nullptr;
};

TEST_F(SandPhysicsTest, ABallRestingInItsStartHoleFallsIntoAHoleDugUnderIt) {
    Rigidbody& ball = Ball(0.0f, 3.0f);
    root->SetActive(true);
    ASSERT_TRUE(SettleAsleep(ball, 8.0)) << "a resting ball falls asleep";
    const float rest = ball.position().y;
    EXPECT_GT(rest, 3.0f - 1.5f) << "the start hole holds the ball";
    EXPECT_NEAR(ball.position().z, kPlayDepth, 1e-4f);

    // Dug between frames: the flush late in the next frame uploads it, and the fixed step of
    // the frame after that already moves the ball.
    level->DoformMesh(Vector3(0.0f, rest - 1.6f, 0.0f), 1.5f, 8.0f);
    harness.Step();
    EXPECT_NEAR(ball.position().y, rest, 1e-3f) << "the old sand held for this frame's step";
    harness.Step();
    EXPECT_LT(ball.velocity().y, -0.1f) << "falling in the first step after the flush";
    harness.StepSeconds(2.0);
    EXPECT_LT(ball.position().y, rest - 1.0f);
    EXPECT_NEAR(ball.position().z, kPlayDepth, 1e-4f);
}

TEST_F(SandPhysicsTest, ABallRollsDownASlopedTrenchAndStopsAgainstUndugSand) {
    Rigidbody& ball = Ball(-2.5f, 4.5f);
    root->SetActive(true);
    harness.StepSeconds(1.0);
    const Vector3 start = ball.position();

    // A trench down to the right, ending 3.5 m lower; beyond its end the sand is whole.
    const Vector3 end(1.5f, 1.0f, 0.0f);
    level->DeformAlongLine(Vector3(start.x, start.y, 0.0f), end, 1.4f, 8.0f);
    harness.StepSeconds(1.5);
    EXPECT_GT(ball.velocity().x, 0.5f) << "rolling down the trench";

    EXPECT_TRUE(SettleAsleep(ball, 15.0)) << "comes to rest";
    const Vector3 at = ball.position();
    EXPECT_GT(at.x, end.x - 0.5f) << "at the end of the trench";
    EXPECT_LT(at.x, end.x + 1.0f) << "held by the undug sand beyond it";
    EXPECT_GT(at.y, end.y - 1.0f);
    EXPECT_LT(at.y, end.y + 0.5f);
    EXPECT_NEAR(at.z, kPlayDepth, 1e-4f);
}

}  // namespace
