// The size of a ball's soft body: the bounds and units of its target scale, the smallest step,
// and the smooth approach of the root's scale in the fixed steps.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/eating/SoftbodyIncrease.h"
#include "testing/Harness.h"

using engine::GameObject;
using engine::Vector3;
using game::SoftbodyIncrease;

namespace {

class SoftbodyTest : public ::testing::Test {
protected:
    SoftbodyTest() { harness.EmptyScene("Softbody"); }

    // A scaler whose root starts at rootScale; set up on the next frame.
    SoftbodyIncrease& Make(float rootScale, float minScale, float maxScale,
                           float scaleStep = 0.1f) {
        root = GameObject::Create("Root");
        root->transform().SetLocalScale(Vector3::One() * rootScale);
        auto* scaler = GameObject::Create("Ball")->AddComponent<SoftbodyIncrease>();
        scaler->softBodyRoot = &root->transform();
        scaler->minScale = minScale;
        scaler->maxScale = maxScale;
        scaler->scaleStep = scaleStep;
        harness.Step(1);
        return *scaler;
    }

    testkit::Harness harness;
    GameObject* root = nullptr;
};

struct BoundsCase {
    float rootScale;
    float minScale;
    float maxScale;
    float change;
    float target;
};

class SoftbodyBounds : public SoftbodyTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(SoftbodyBounds, TheTargetStaysWithinItsBounds) {
    const BoundsCase& c = GetParam();
    SoftbodyIncrease& scaler = Make(c.rootScale, c.minScale, c.maxScale);
    scaler.ChangeScale(c.change);
    EXPECT_FLOAT_EQ(scaler.targetScale(), c.target);
    EXPECT_EQ(scaler.LastChangeApplied(), c.target != c.rootScale);
    harness.StepSeconds(2.0);
    EXPECT_FLOAT_EQ(root->transform().localScale().y, c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SoftbodyBounds,
    ::testing::Values(BoundsCase{1.0f, 50.0f, 200.0f, -10.0f, 0.5f},     // hundredths: down to 0.5
                      BoundsCase{1.0f, 50.0f, 200.0f, 10.0f, 2.0f},      // hundredths: up to 2
                      BoundsCase{1.0f, 50.0f, 200.0f, 0.3f, 1.3f},       // within: as asked
                      BoundsCase{20.0f, 50.0f, 200.0f, 500.0f, 200.0f},  // a large root: plain
                      BoundsCase{1.0f, 5.0f, 8.0f, 0.5f, 5.0f},          // below 10: plain units
                      BoundsCase{1.0f, 0.001f, 0.005f, 0.5f, 0.01f},     // tiny bounds: 0.01
                      BoundsCase{1.0f, 0.001f, 0.005f, -5.0f, 0.01f},
                      BoundsCase{1.0f, 2.0f, 1.5f, 0.1f, 2.0f},        // crossed: the lower wins
                      BoundsCase{1.0f, 0.5f, 2.0f, 0.00005f, 1.0f}));  // too small to count

struct StepCase {
    float scaleStep;
    float grown;
};

class SoftbodyStep : public SoftbodyTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SoftbodyStep, AGrowthStepIsNeverBelowATenThousandth) {
    SoftbodyIncrease& scaler = Make(1.0f, 0.5f, 3.0f, GetParam().scaleStep);
    scaler.IncreaseBallSize();
    EXPECT_TRUE(scaler.LastChangeApplied());
    EXPECT_NEAR(scaler.targetScale() - 1.0f, GetParam().grown, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Steps, SoftbodyStep,
                         ::testing::Values(StepCase{0.0f, 0.0001f},   // unset
                                           StepCase{-1.0f, 0.0001f},  // negative
                                           StepCase{1e-6f, 0.0001f},  // too small
                                           StepCase{0.25f, 0.25f}));  // as set

TEST_F(SoftbodyTest, HundredthsApplyToTheStepToo) {
    SoftbodyIncrease& scaler = Make(1.0f, 50.0f, 200.0f, 25.0f);
    EXPECT_FLOAT_EQ(scaler.scaleUnits(), 0.01f);
    scaler.IncreaseBallSize();
    EXPECT_FLOAT_EQ(scaler.targetScale(), 1.25f);
}

TEST_F(SoftbodyTest, TheTargetStartsFromTheRootAsFoundOnTheFirstFrame) {
    SoftbodyIncrease& scaler = Make(1.5f, 1.0f, 3.0f, 0.25f);
    // A later change of the root does not move the target the set-up took.
    root->transform().SetLocalScale(Vector3::One() * 2.5f);
    scaler.IncreaseBallSize();
    EXPECT_FLOAT_EQ(scaler.targetScale(), 1.75f);
}

TEST_F(SoftbodyTest, TheRootEasesToItsTargetLikeACriticallyDampedSpring) {
    SoftbodyIncrease& scaler = Make(1.0f, 0.5f, 3.0f);
    scaler.ChangeScale(1.0f);
    const float start = engine::Time::fixedTime();
    float last = 1.0f;
    float after12Steps = 0.0f;
    bool settled = false;
    while (engine::Time::fixedTime() - start < 1.0f - 1e-4f) {
        const float fixedBefore = engine::Time::fixedTime();
        harness.Step(1);
        const float s = root->transform().localScale().x;
        // Only fixed steps move it; never backwards, never past the target.
        if (engine::Time::fixedTime() == fixedBefore) {
            EXPECT_EQ(s, last);
        }
        EXPECT_GE(s, last);
        EXPECT_LE(s, 2.0f);
        if (std::fabs(engine::Time::fixedTime() - start - 0.24f) < 1e-4f) after12Steps = s;
        settled = settled || s == 2.0f;
        last = s;
    }
    // A critically damped spring with a settle time of 0.12 s (rate 2 / 0.12) has covered
    // 1 - (1 + 4) e^-4 of the way after 0.24 s.
    EXPECT_NEAR(after12Steps - 1.0f, 1.0f - 5.0f * std::exp(-4.0f), 0.02f);
    EXPECT_TRUE(settled);
    EXPECT_EQ(root->transform().localScale(), Vector3::One() * 2.0f);
}

}  // namespace
