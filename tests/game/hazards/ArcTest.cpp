// The electric arc: its points and jags, how often it is rebuilt, where it is cut and whom it
// kills through its hurdle, drawing nothing without a strike when asked, and its texture frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "game/hazards/EnemyDeath.h"
#include "game/hazards/HurdleDeath.h"
#include "game/hazards/PlayerDeath.h"
#include "game/hazards/ZorvexScript.h"
#include "tests/game/hazards/HazardFixture.h"

using engine::GameObject;
using engine::Vector3;
using engine::Vector4;
using game::ZorvexAnimationMode;
using game::ZorvexScript;

namespace {

class ArcTest : public hazardtest::HazardTest {
protected:
    // An arc across the undug sand from (-3, y) to (3, y) on the play depth.
    ZorvexScript& Arc(float y = 0.0f) {
        GameObject& go = Make("Arc", 0.0f, y);
        line = go.AddComponent<engine::LineRenderer>();
        auto* arc = go.AddComponent<ZorvexScript>();
        arc->StartPosition = Vector3(-3.0f, y, hazardtest::kDepth);
        arc->EndPosition = Vector3(3.0f, y, hazardtest::kDepth);
        arc->ChaosFactor = 0.2f;
        arc->CollisionLayers.value = engine::LayerMask::GetMask({"Default"});
        return *arc;
    }

    // Distance of p from the straight line through a and b.
    static float OffLine(Vector3 p, Vector3 a, Vector3 b) {
        const Vector3 d = (b - a).Normalized();
        const Vector3 r = p - a;
        return (r - d * Vector3::Dot(r, d)).Magnitude();
    }

    engine::LineRenderer* line = nullptr;
};

struct GenerationCase {
    int generations;
    float chaos;
    int points;
};

std::ostream& operator<<(std::ostream& os, const GenerationCase& c) {
    return os << c.generations << " generations, chaos " << c.chaos;
}

class ArcGenerations : public ArcTest, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(ArcGenerations, DrawsTwoToTheGenerationsSegmentsJaggedInThePlane) {
    const GenerationCase& c = GetParam();
    ZorvexScript& arc = Arc();
    arc.Generations = c.generations;
    arc.ChaosFactor = c.chaos;
    Begin();
    harness.Step(1);
    ASSERT_EQ(line->positionCount(), c.points);
    EXPECT_EQ(line->GetPosition(0), arc.StartPosition);
    EXPECT_EQ(line->GetPosition(c.points - 1), arc.EndPosition);
    float worst = 0.0f;
    for (int i = 0; i < c.points; ++i) {
        const Vector3 p = line->GetPosition(i);
        EXPECT_FLOAT_EQ(p.z, hazardtest::kDepth);
        worst = std::max(worst, OffLine(p, arc.StartPosition, arc.EndPosition));
    }
    if (c.chaos == 0.0f || c.points == 2) {
        EXPECT_LT(worst, 1e-4f);
    } else {
        EXPECT_GT(worst, 0.01f);
        // The jags of all generations add up to less than twice the first's size.
        EXPECT_LT(worst, 2.0f * 6.0f * c.chaos);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, ArcGenerations,
                         ::testing::Values(GenerationCase{0, 0.3f, 2},     // a straight line
                                           GenerationCase{3, 0.3f, 9},     //
                                           GenerationCase{8, 0.3f, 257},   //
                                           GenerationCase{12, 0.3f, 257},  // acts as 8
                                           GenerationCase{5, 0.0f, 33}));  // straight, all points

TEST_F(ArcTest, IsRebuiltEveryDurationButNeverFasterThanEvery20Milliseconds) {
    for (const float duration : {0.0f, 0.1f}) {
        ZorvexScript& arc = Arc(duration == 0.0f ? 1.0f : -1.0f);
        arc.Duration = duration;
        arc.Generations = 2;
        if (duration == 0.0f) {
            Begin();
        } else {
            arc.gameObject().SetActive(true);
        }
        harness.Step(1);
        int rebuilds = 0;
        Vector3 last = line->GetPosition(2);
        for (int i = 0; i < 60; ++i) {
            harness.Step(1);
            if (!(line->GetPosition(2) == last)) ++rebuilds;
            last = line->GetPosition(2);
        }
        // One second at 60 frames: every second frame at 0.02 s, about every sixth at 0.1 s.
        if (duration == 0.0f) {
            EXPECT_EQ(rebuilds, 30);
        } else {
            EXPECT_GE(rebuilds, 8);
            EXPECT_LE(rebuilds, 10);
        }
    }
}

TEST_F(ArcTest, IsCutAtTheFirstColliderAndKillsThroughItsHurdle) {
    ZorvexScript& arc = Arc(-4.0f);
    arc.EnableCollisionDetection = true;
    auto* hurdle = arc.gameObject().AddComponent<game::HurdleDeath>();
    hurdle->deathCharacters = {game::DeathEffectType::Enemy};
    arc.hurdleDeath = hurdle;
    // A ball nearer the start, of a kind this hurdle does not kill, then an enemy behind it.
    GameObject& ball = Ball(-1.0f, -4.0f);
    GameObject& enemy = Enemy(1.5f, -4.0f);
    for (GameObject* go : {&ball, &enemy})
        go->GetComponent<engine::Rigidbody>()->isKinematic = true;
    Begin();
    harness.Step(1);
    EXPECT_TRUE(arc.LastBoltHit);
    EXPECT_EQ(arc.LastHitObject.get(), &ball);
    const Vector3 end = line->GetPosition(line->positionCount() - 1);
    EXPECT_NEAR(end.x, -1.5f, 0.02f);  // its solid sphere, not its trigger volume
    EXPECT_FALSE(ball.GetComponent<game::PlayerDeath>()->IsDead());
    // With the ball gone the arc reaches the enemy, which the hurdle kills.
    ball.SetActive(false);
    harness.Step(4);
    EXPECT_NEAR(line->GetPosition(line->positionCount() - 1).x, 1.1f, 0.02f);
    EXPECT_TRUE(enemy.GetComponent<game::EnemyDeath>()->IsDead());
    EXPECT_TRUE(game::RecoverySession::Failed());
}

TEST_F(ArcTest, RequiringAHitDrawsNothingUntilSomethingIsStruck) {
    ZorvexScript& arc = Arc(-4.0f);
    arc.EnableCollisionDetection = true;
    arc.RequireHitToFire = true;
    Begin();
    harness.Step(3);
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(arc.LastBoltHit);
    GameObject& block = Make("Block", 0.5f, -4.0f);
    block.AddComponent<engine::BoxCollider>();
    harness.Step(2);
    EXPECT_TRUE(line->enabled());
    EXPECT_NEAR(line->GetPosition(line->positionCount() - 1).x, 0.0f, 0.02f);
}

struct FrameCase {
    ZorvexAnimationMode mode;
    int columns;
    int rows;
    std::vector<int> frames;  // successive selections from frame 0
};

class ArcFrames : public ArcTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ArcFrames, StepThroughTheGridAndTellTheShader) {
    const FrameCase& c = GetParam();
    ZorvexScript& arc = Arc();
    arc.AnimationMode = c.mode;
    arc.Columns = c.columns;
    arc.Rows = c.rows;
    arc.EnsureRenderer();
    for (const int expected : c.frames) {
        arc.SelectOffsetFromAnimationMode();
        ASSERT_EQ(arc.animationOffsetIndex(), expected);
    }
    // The property holds one frame's size and the corner of the current frame, rows counted
    // from the top of the texture.
    engine::MaterialPropertyBlock block;
    line->GetPropertyBlock(block);
    const int f = c.frames.back();
    const int cols = std::max(c.columns, 1);
    const float w = 1.0f / cols, h = 1.0f / std::max(c.rows, 1);
    const int column = f % cols;
    const int row = f / cols;
    EXPECT_EQ(block.GetVector("_FrameUV"), Vector4(w, h, static_cast<float>(column) * w,
                                                   1.0f - static_cast<float>(row + 1) * h));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ArcFrames,
    ::testing::Values(FrameCase{ZorvexAnimationMode::Loop, 2, 2, {1, 2, 3, 0, 1}},
                      FrameCase{ZorvexAnimationMode::PingPong, 3, 1, {1, 2, 1, 0, 1, 2}},
                      FrameCase{ZorvexAnimationMode::PingPong, 1, 1, {0, 0}},
                      FrameCase{ZorvexAnimationMode::None, 4, 4, {0, 0}},
                      FrameCase{ZorvexAnimationMode::Loop, 0, 0, {0, 0}}));  // a 1 x 1 grid

TEST_F(ArcTest, RandomFramesCoverTheGrid) {
    ZorvexScript& arc = Arc();
    arc.AnimationMode = ZorvexAnimationMode::Random;
    arc.Columns = 2;
    arc.Rows = 2;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        arc.SelectOffsetFromAnimationMode();
        seen.insert(arc.animationOffsetIndex());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(ArcJags, AnArcAlongTheDepthAxisJagsAlongX) {
    for (int i = 0; i < 20; ++i) {
        const Vector3 j = ZorvexScript::RandomVector(Vector3(0, 1, 0), Vector3(0, 1, 5), 0.5f);
        EXPECT_EQ(j.y, 0.0f);
        EXPECT_EQ(j.z, 0.0f);
        EXPECT_LE(std::fabs(j.x), 0.5f);
    }
    // Across an arc along x the jags are along y.
    const Vector3 j = ZorvexScript::RandomVector(Vector3(0, 0, 0), Vector3(4, 0, 0), 1.0f);
    EXPECT_EQ(j.x, 0.0f);
    EXPECT_EQ(j.z, 0.0f);
}

}  // namespace
