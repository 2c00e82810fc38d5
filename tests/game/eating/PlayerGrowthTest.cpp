// Growth of a player ball after its meals: when it grows, and the hole it digs around itself in
// the current level's sand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "game/eating/PlayerGrowth.h"
#include "game/eating/SoftbodyIncrease.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "testing/SandPlane.h"
#include "tests/game/eating/EatingFixture.h"

using eatingtest::Ball;
using eatingtest::Enemy;
using engine::GameObject;
using engine::Vector3;
using game::PlayerGrowth;
using game::SoftbodyIncrease;

namespace {

// A gameplay scene whose manager has loaded a level with one flat sand plane through the
// origin, and a ball at the origin whose soft-body root starts at scale 1.
class GrowthTest : public eatingtest::EatingTest {
protected:
    GrowthTest() {
        GameObject* manager = GameObject::Create("GameManager");
        auto* controller = manager->AddComponent<game::LevelController>();
        manager->AddComponent<game::GameManager>()->m_LevelController = controller;
        GameObject* stage = GameObject::Create("Stage");
        stage->SetActive(false);
        stage->AddComponent<game::Level>()->totalEnemieToEat = 100;
        testkit::SandPlaneSetup setup;
        setup.parent = &stage->transform();
        testkit::AddSandPlane(grid.get(), setup);
        controller->levels = {stage};
        // The manager builds the level on its first frame; the copy of an inactive template
        // is switched on here the way a shipped, active one would be.
        harness.Step(1);
        GameObject* live = controller->currentLevel();
        live->SetActive(true);
        plane = live->GetComponent<game::Level>()->sandPlanes().front().get();
        harness.Step(1);

        ball = MakeBall(Vector3());
        softBody = GameObject::Create("SoftBody", &ball.go->transform());
        scaler = ball.go->AddComponent<SoftbodyIncrease>();
        scaler->softBodyRoot = &softBody->transform();
        scaler->scaleStep = 0.1f;
        scaler->minScale = 0.5f;
        scaler->maxScale = 100.0f;
        growth = ball.go->AddComponent<PlayerGrowth>();
        growth->softbodyIncrease = scaler;
        harness.Step(1);
    }

    // A meal as the eating queue reports it.
    void Meal() {
        ball.eating->SetEatenCount(ball.eating->EatenCount() + 1);
        ball.eating->OnEnemyEaten.Invoke();
    }

    // Whether the sand at local (x, 0) of the plane has been dug, after this frame's upload.
    bool Dug(float x) {
        harness.Step(1);
        return testkit::HeightAt(*plane, x, 0.0f) < 0.0f;
    }

    std::unique_ptr<engine::Mesh> grid = testkit::MakeExactGrid();
    game::PlaneDeformer* plane = nullptr;
    Ball ball;
    GameObject* softBody = nullptr;
    SoftbodyIncrease* scaler = nullptr;
    PlayerGrowth* growth = nullptr;
};

struct ThresholdCase {
    int eatCountForGrowth;
    std::vector<int> growingMeals;
};

class GrowthThreshold : public GrowthTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(GrowthThreshold, GrowsAfterEverySoManyMeals) {
    growth->eatCountForGrowth = GetParam().eatCountForGrowth;
    std::vector<int> grew;
    for (int meal = 1; meal <= 9; ++meal) {
        const float before = scaler->targetScale();
        Meal();
        if (scaler->targetScale() > before) grew.push_back(meal);
    }
    EXPECT_EQ(grew, GetParam().growingMeals);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, GrowthThreshold,
    ::testing::Values(ThresholdCase{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},   // unset: every meal
                      ThresholdCase{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},   // every meal
                      ThresholdCase{-2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // nonsense: every meal
                      ThresholdCase{3, {3, 6, 9}}));                   // every third

struct HoleCase {
    float holeRadius;
    float dugRadius;
};

class GrowthHole : public GrowthTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(GrowthHole, AGrowthStepDigsAHoleAroundTheBall) {
    growth->holeRadius = GetParam().holeRadius;
    const float r = GetParam().dugRadius;
    ASSERT_FALSE(Dug(0.0f));
    Meal();
    EXPECT_TRUE(Dug(0.0f));
    EXPECT_TRUE(Dug(r - 0.25f));
    EXPECT_FALSE(Dug(r + 0.25f));
}

INSTANTIATE_TEST_SUITE_P(Holes, GrowthHole,
                         ::testing::Values(HoleCase{0.0f, 1.5f},    // unset: the floor
                                           HoleCase{1.0f, 1.5f},    // below the floor
                                           HoleCase{2.5f, 2.5f}));  // as set

TEST_F(GrowthTest, ABallAtItsLargestDigsNoHoleAndUsesUpTheThreshold) {
    growth->eatCountForGrowth = 2;
    scaler->maxScale = 1.0f;
    Meal();
    Meal();
    EXPECT_FLOAT_EQ(scaler->targetScale(), 1.0f);
    EXPECT_FALSE(Dug(0.0f));

    // Room to grow again: the third meal is only the first towards the next step.
    scaler->maxScale = 3.0f;
    Meal();
    EXPECT_FLOAT_EQ(scaler->targetScale(), 1.0f);
    EXPECT_FALSE(Dug(0.0f));
    Meal();
    EXPECT_FLOAT_EQ(scaler->targetScale(), 1.1f);
    EXPECT_TRUE(Dug(0.0f));
}

TEST_F(GrowthTest, ABallWithoutASoftBodyStillDigs) {
    growth->softbodyIncrease = nullptr;
    Meal();
    EXPECT_TRUE(Dug(0.0f));
    EXPECT_FLOAT_EQ(softBody->transform().localScale().x, 1.0f);
}

TEST_F(GrowthTest, RealMealsGrowTheBallAndItsSoftBodyFollows) {
    growth->eatCountForGrowth = 2;
    for (int i = 0; i < 3; ++i) {
        Enemy e = MakeEnemy(Vector3(2.0f + i, 3.0f, 0.0f));
        ball.eating->RecoveryQueue(e.eatable);
    }
    ASSERT_GT(StepUntil([&] { return ball.eating->EatenCount() == 3; }), 0);
    EXPECT_FLOAT_EQ(scaler->targetScale(), 1.1f);
    harness.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(softBody->transform().localScale().x, 1.1f);
    EXPECT_EQ(softBody->transform().localScale(), Vector3::One() * 1.1f);
}

TEST_F(GrowthTest, ADisabledGrowthIgnoresMeals) {
    growth->SetEnabled(false);
    Meal();
    EXPECT_FLOAT_EQ(scaler->targetScale(), 1.0f);
    growth->SetEnabled(true);
    // The meal missed while disabled still counts towards the threshold.
    Meal();
    EXPECT_FLOAT_EQ(scaler->targetScale(), 1.1f);
}

}  // namespace
