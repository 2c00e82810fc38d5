// A player ball's face: which expression wins for a set of flags, what the periodic scan counts
// as near, how long the eat faces last, and the face tweens that start over whenever their face
// comes back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/presentation/ExpressionController.h"
#include "game/presentation/FaceTweenPlayback.h"
#include "testing/Harness.h"

using engine::GameObject;
using engine::Vector3;
using game::ExpressionController;
using game::ExpressionState;

namespace {

constexpr int kEnemyLayer = 1 << 0;

class ExpressionTest : public ::testing::Test {
protected:
    ExpressionTest() { harness.EmptyScene("Faces"); }

    // A ball at the origin with a sphere collider tagged "Player" and one face object per state
    // (each with nothing but its name). Awake has run; the controller scans nothing.
    ExpressionController& MakeBall(bool withFaces = true) {
        ball = &harness.Create("Ball");
        ball->SetTag("Player");
        ball->AddComponent<engine::SphereCollider>()->radius = 0.5f;
        faces.clear();
        // Built inactive so that the fields are set before Awake, as content would have them.
        ball->SetActive(false);
        auto* c = ball->AddComponent<ExpressionController>();
        c->autoDetect = false;
        if (withFaces) {
            for (int s = 0; s <= 5; ++s) {
                GameObject& face = harness.Create("Face", &ball->transform());
                faces.push_back(&face);
                c->expressions.push_back({static_cast<ExpressionState>(s), &face});
            }
        }
        ball->SetActive(true);
        return *c;
    }
    // The states whose faces show.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (faces[i]->activeSelf()) out.push_back(static_cast<int>(i));
        }
        return out;
    }
    GameObject& MakeEnemy(Vector3 at, const char* tag, float radius = 0.3f) {
        GameObject& root = harness.Create("Enemy");
        root.SetTag(tag);
        root.transform().SetPosition(at);
        GameObject& skin = harness.Create("Skin", &root.transform());
        skin.AddComponent<engine::SphereCollider>()->radius = radius;
        root.AddComponent<engine::Rigidbody>()->isKinematic = true;
        return root;
    }

    testkit::Harness harness;
    GameObject* ball = nullptr;
    std::vector<GameObject*> faces;
};

TEST_F(ExpressionTest, TheFirstFlagByPriorityChoosesTheFace) {
    struct Case {
        bool eating, finalLocked, semi, bigger, enemy;
        ExpressionState expected;
    };
    const Case cases[] = {
        {false, false, false, false, false, ExpressionState::Idle},
        {false, false, false, false, true, ExpressionState::Happy},
        {false, false, false, true, true, ExpressionState::Scare},  // bigger outranks
        {false, false, true, true, true, ExpressionState::SemiEat},
        {false, true, true, true, true, ExpressionState::FinalAllDone},
        {true, true, true, true, true, ExpressionState::Eat},  // a meal outranks a win
        {true, false, false, false, false, ExpressionState::Eat},
        {false, true, false, false, true, ExpressionState::FinalAllDone},
    };
    ExpressionController& c = MakeBall();
    for (const Case& k : cases) {
        c.eating = k.eating;
        c.eatHeld = k.eating;
        c.finalLocked = k.finalLocked;
        if (k.semi) {
            c.PlayMiniEaten();
        } else {
            c.ResetMiniEat();
        }
        c.SetBiggerNear(k.bigger);
        c.SetEnemyNear(k.enemy);
        EXPECT_EQ(c.Evaluate(), k.expected) << static_cast<int>(k.expected);
        EXPECT_EQ(c.CurrentState(), k.expected);
        EXPECT_EQ(Shown(), std::vector<int>{static_cast<int>(k.expected)});
    }
}

TEST_F(ExpressionTest, StatesWithoutFacesFallBackToIdleAndReenablingAnnounces) {
    ExpressionController& c = MakeBall();
    std::vector<ExpressionState> changes;
    c.OnStateChanged.Add([&](ExpressionState s) { changes.push_back(s); });
    c.expressions[2].expressionObject = nullptr;  // Scare has no face
    c.SetBiggerNear(true);
    EXPECT_EQ(c.CurrentState(), ExpressionState::Idle);
    EXPECT_TRUE(changes.empty());  // already idle: nothing applied
    c.SetEnabled(false);
    c.SetEnabled(true);
    EXPECT_EQ(changes, std::vector<ExpressionState>{ExpressionState::Idle});

    // Idle without a face either: every face hidden, Idle still announced.
    c.expressions[0].expressionObject = nullptr;
    c.SetEnabled(false);
    c.SetEnabled(true);
    EXPECT_TRUE(Shown().empty() || Shown() == std::vector<int>{0});
    for (std::size_t i = 1; i < faces.size(); ++i)
        EXPECT_FALSE(faces[i]->activeSelf());
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back(), ExpressionState::Idle);

    // No entries at all: nothing happens, no event.
    ExpressionController& bare = MakeBall(false);
    int events = 0;
    bare.OnStateChanged.Add([&](ExpressionState) { ++events; });
    bare.SetEnemyNear(true);
    EXPECT_EQ(events, 0);
}

TEST_F(ExpressionTest, EatFaceOutlastsTheMealByItsDuration) {
    ExpressionController& c = MakeBall();
    c.BeginEating();
    harness.StepSeconds(2.0);
    EXPECT_EQ(c.CurrentState(), ExpressionState::Eat);  // held while the meal goes on
    c.EndEating();
    harness.StepSeconds(0.75);
    EXPECT_EQ(c.CurrentState(), ExpressionState::Eat);
    harness.StepSeconds(0.1);
    EXPECT_EQ(c.CurrentState(), ExpressionState::Idle);

    // Won while eating: Eat until its timer ends, then the final face, which stays.
    c.BeginEating();
    c.PlayFinalAllDone();
    EXPECT_EQ(c.CurrentState(), ExpressionState::Eat);
    c.EndEating();
    harness.StepSeconds(0.85);
    EXPECT_EQ(c.CurrentState(), ExpressionState::FinalAllDone);
    harness.StepSeconds(5.0);
    EXPECT_EQ(c.CurrentState(), ExpressionState::FinalAllDone);
    c.ClearFinalAllDone();
    EXPECT_EQ(c.CurrentState(), ExpressionState::Idle);

    c.PlayMiniEaten();
    harness.StepSeconds(0.75);
    EXPECT_EQ(c.CurrentState(), ExpressionState::SemiEat);
    harness.StepSeconds(0.1);
    EXPECT_EQ(c.CurrentState(), ExpressionState::Idle);
}

TEST_F(ExpressionTest, ScanFindsTaggedEnemiesWithHysteresis) {
    ExpressionController& c = MakeBall();
    c.autoDetect = true;
    c.enemy = {"Enemy", 1.0f, engine::LayerMask{~0}};
    // The enemy's collider is on an untagged child; its surface is 1.2 m from the ball.
    GameObject& enemy = MakeEnemy(Vector3(1.5f, 0.0f, 0.0f), "Enemy");
    harness.Step(2);
    EXPECT_FALSE(c.enemyNear());
    enemy.transform().SetPosition(Vector3(1.2f, 0.0f, 0.0f));  // 0.9 m: near
    harness.StepSeconds(0.2);
    EXPECT_TRUE(c.enemyNear());
    EXPECT_EQ(c.CurrentState(), ExpressionState::Happy);
    enemy.transform().SetPosition(Vector3(1.7f, 0.0f, 0.0f));  // 1.4 m: kept by the padding
    harness.StepSeconds(0.2);
    EXPECT_TRUE(c.enemyNear());
    enemy.transform().SetPosition(Vector3(1.9f, 0.0f, 0.0f));  // 1.6 m: gone
    harness.StepSeconds(0.2);
    EXPECT_FALSE(c.enemyNear());

    // The final face stops the scan: the flags keep their last values.
    c.PlayFinalAllDone();
    enemy.transform().SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    harness.StepSeconds(0.3);
    EXPECT_FALSE(c.enemyNear());
}

TEST_F(ExpressionTest, RulesThatCountNothing) {
    struct Case {
        const char* what;
        game::DetectionRule rule;
        const char* enemyTag;
        bool near;
    };
    const Case cases[] = {
        {"tag found on the hit's ancestor", {"Enemy", 2.0f, engine::LayerMask{~0}}, "Enemy", true},
        {"empty tag: any collider", {"", 2.0f, engine::LayerMask{~0}}, "Untagged", true},
        {"other tag", {"Enemy", 2.0f, engine::LayerMask{~0}}, "Untagged", false},
        {"radius 0 switches the rule off", {"", 0.0f, engine::LayerMask{~0}}, "Enemy", false},
        {"empty mask switches the rule off", {"", 2.0f, engine::LayerMask{0}}, "Enemy", false},
        {"other layers", {"", 2.0f, engine::LayerMask{kEnemyLayer << 5}}, "Enemy", false},
    };
    for (const Case& k : cases) {
        harness.EmptyScene("Rules");
        ExpressionController& c = MakeBall();
        c.autoDetect = true;
        c.biggerEnemy = k.rule;
        MakeEnemy(Vector3(1.0f, 0.0f, 0.0f), k.enemyTag);
        harness.Step(2);
        EXPECT_EQ(c.biggerNear(), k.near) << k.what;
        EXPECT_EQ(c.CurrentState(), k.near ? ExpressionState::Scare : ExpressionState::Idle)
            << k.what;
    }
    // The ball's own collider never counts, even with the rule's tag; in 2D neither.
    for (const bool use3D : {true, false}) {
        harness.EmptyScene("Own");
        ExpressionController& c = MakeBall();
        c.autoDetect = true;
        c.use3D = use3D;
        c.enemy = {"Player", 2.0f, engine::LayerMask{~0}};
        GameObject& part = harness.Create("Part", &ball->transform());
        part.AddComponent<engine::SphereCollider>()->radius = 0.2f;
        harness.Step(2);
        EXPECT_FALSE(c.enemyNear()) << use3D;
        MakeEnemy(Vector3(0.0f, 1.5f, 3.0f), "Player");  // 3 m behind: only the circle sees it
        harness.StepSeconds(0.2);
        EXPECT_EQ(c.enemyNear(), !use3D) << use3D;
    }
}

TEST_F(ExpressionTest, FaceTweensRestartWhenShownAndResetWhenHidden) {
    ball = &harness.Create("Ball");
    ball->SetActive(false);
    auto* c = ball->AddComponent<ExpressionController>();
    c->autoDetect = false;
    GameObject& idle = harness.Create("Idle", &ball->transform());
    GameObject& happy = harness.Create("Happy", &ball->transform());
    GameObject& mouth = harness.Create("Mouth", &happy.transform());
    mouth.SetActive(false);  // records on inactive objects count too
    auto* bounce = mouth.AddComponent<engine::Tween>();
    bounce->animationType = engine::TweenKind::LocalMove;
    bounce->endVector = Vector3(0.0f, 1.0f, 0.0f);
    bounce->duration = 1.0f;
    c->expressions = {{ExpressionState::Idle, &idle},
                      {ExpressionState::Happy, &happy},
                      {ExpressionState::Happy, &happy}};  // one face under two entries
    ball->SetActive(true);
    mouth.SetActive(true);
    ASSERT_EQ(mouth.GetComponents<game::FaceTweenPlayback>().size(), 1u);
    EXPECT_FALSE(happy.activeSelf());

    c->SetEnemyNear(true);
    harness.StepSeconds(0.5);
    EXPECT_NEAR(mouth.transform().localPosition().y, 0.5f, 0.03f);
    c->SetEnemyNear(false);
    EXPECT_FLOAT_EQ(mouth.transform().localPosition().y, 0.0f);
    harness.StepSeconds(0.3);
    c->SetEnemyNear(true);
    harness.StepSeconds(0.25);
    EXPECT_NEAR(mouth.transform().localPosition().y, 0.25f, 0.03f);
}

}  // namespace
