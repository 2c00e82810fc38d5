// Bombs in the sand: what sets one off, who its blast reaches and how often, chains of bombs,
// the least radius, and brick walls that fly loose; the hit an enemy shows when it lands hard.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hazards/Bomb.h"
#include "game/hazards/BrickWall.h"
#include "game/hazards/CanBlast.h"
#include "game/hazards/EnemyCollisionEffects.h"
#include "game/hazards/EnemyDeath.h"
#include "game/hazards/IBombBlast.h"
#include "game/hazards/PlayerDeath.h"
#include "tests/game/hazards/HazardFixture.h"

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using game::RecoverySession;

namespace {

// A receiver that counts the blasts that reach it.
class BlastCounter : public engine::Behaviour, public game::IBombBlast {
public:
    void OnBombBlast(Vector3 explosionPoint) override {
        (void)explosionPoint;
        ++count;
    }
    int count = 0;
};

constexpr float kBombStrength = 15.0f;

class BombTest : public hazardtest::HazardTest {
protected:
    game::Bomb& BombAt(float x, float y) {
        return *Add("templates/hazards/Bomb", x, y).GetComponent<game::Bomb>();
    }

    // A dynamic box of half-size 0.3 that falls under gravity.
    static GameObject& Box(GameObject& go) {
        go.AddComponent<Rigidbody>()->constraints = engine::RigidbodyConstraints::FreezePositionZ |
                                                    engine::RigidbodyConstraints::FreezeRotationX |
                                                    engine::RigidbodyConstraints::FreezeRotationY;
        go.AddComponent<engine::BoxCollider>()->size = Vector3(0.6f, 0.6f, 0.6f);
        return go;
    }

    static bool Dead(const GameObject& go) {
        if (const auto* e = go.GetComponent<game::EnemyDeath>()) return e->IsDead();
        return go.GetComponent<game::PlayerDeath>()->IsDead();
    }
};

enum class Dropped { Ball, Enemy, BrickWall, CanBlast, PlainBox };

struct DropCase {
    Dropped what;
    bool explodes;
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) {
    return os << static_cast<int>(c.what);
}

class BombSetOff : public BombTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(BombSetOff, ByTheTouchOfABlastableOnly) {
    // The bomb waits at the bottom of a dug shaft; something falls onto it from above.
    game::Bomb& bomb = BombAt(0.0f, -4.0f);
    switch (GetParam().what) {
        case Dropped::Ball:
            Ball(0.0f, -1.5f);
            break;
        case Dropped::Enemy:
            Enemy(0.0f, -1.5f);
            break;
        case Dropped::BrickWall:
            Box(Make("Brick", 0.0f, -1.5f)).AddComponent<game::BrickWall>();
            break;
        case Dropped::CanBlast:
            Box(Make("Crate", 0.0f, -1.5f)).AddComponent<game::CanBlast>();
            break;
        case Dropped::PlainBox:
            Box(Make("Stone", 0.0f, -1.5f));
            break;
    }
    Begin();
    Dig(0.0f, -1.5f, 0.0f, -4.0f);
    harness.Step(90);
    EXPECT_EQ(bomb.exploded(), GetParam().explodes);
    EXPECT_EQ(bomb.gameObject().activeSelf(), !GetParam().explodes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BombSetOff,
                         ::testing::Values(DropCase{Dropped::Ball, true},
                                           DropCase{Dropped::Enemy, true},
                                           DropCase{Dropped::BrickWall, true},
                                           DropCase{Dropped::CanBlast, true},
                                           DropCase{Dropped::PlainBox, false}));

TEST_F(BombTest, TellsEachReceiverInItsRadiusOnceAndPushesEachBodyOnce) {
    game::Bomb& bomb = BombAt(0.0f, -3.0f);  // radius 2.5
    GameObject& ball = Ball(1.4f, -3.0f);
    GameObject& inside = Enemy(-1.5f, -3.0f);
    GameObject& outside = Enemy(-3.5f, -3.0f);
    // A body with two colliders, both in range, and a receiver.
    GameObject& twoParts = Box(Make("TwoParts", 0.0f, -1.2f));
    GameObject::Create("Part", &twoParts.transform())->AddComponent<engine::SphereCollider>();
    auto* counter = twoParts.AddComponent<BlastCounter>();
    Begin();
    harness.Step(1);

    std::vector<Rigidbody*> bodies = ball.GetComponentsInChildren<Rigidbody>(false);
    bodies.push_back(twoParts.GetComponent<Rigidbody>());
    std::vector<Vector3> before;
    for (const Rigidbody* b : bodies)
        before.push_back(b->velocity());
    bomb.ExternalBlastImpact();

    EXPECT_TRUE(bomb.exploded());
    EXPECT_TRUE(Dead(ball));
    EXPECT_TRUE(Dead(inside));
    EXPECT_FALSE(Dead(outside));
    EXPECT_TRUE(RecoverySession::Failed());
    EXPECT_EQ(counter->count, 1);
    // The dead ball's core is held; each of its ring's bodies and the two-part body took one
    // push of the bomb's strength, scaled by its distance.
    const Vector3 at = bomb.transform().position();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Rigidbody& b = *bodies[i];
        if (b.isKinematic) continue;
        const float d = Vector3::Distance(b.worldCenterOfMass(), at);
        const float expected = kBombStrength * (1.0f - d / 2.5f) / b.mass;
        EXPECT_NEAR((b.velocity() - before[i]).Magnitude(), expected, expected * 0.05f)
            << b.gameObject().name();
    }
}

struct RadiusCase {
    float sphereRadius;
    float enemyDistance;
    bool dies;
};

class BombRadius : public BombTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(BombRadius, NeverReachesLessThanOneMetre) {
    const RadiusCase& c = GetParam();
    game::Bomb& bomb = BombAt(0.0f, -3.0f);
    bomb.sphereRadius = c.sphereRadius;
    // The enemy's sphere reaches 0.4 m towards the bomb.
    GameObject& enemy = Enemy(c.enemyDistance, -3.0f);
    Begin();
    harness.Step(1);
    bomb.ExternalBlastImpact();
    EXPECT_EQ(Dead(enemy), c.dies);
}

INSTANTIATE_TEST_SUITE_P(Radii, BombRadius,
                         ::testing::Values(RadiusCase{0.0f, 1.3f, true},     // reaches 1 m
                                           RadiusCase{0.5f, 1.3f, true},     //
                                           RadiusCase{0.0f, 1.6f, false},    // but not 1.2 m
                                           RadiusCase{2.0f, 2.3f, true},     // larger ones count
                                           RadiusCase{2.0f, 2.6f, false}));  //

TEST_F(BombTest, ABlastSetsOffABombInItsRadiusAtOnce) {
    game::Bomb& first = BombAt(-1.0f, -3.0f);
    game::Bomb& second = BombAt(1.0f, -3.0f);
    // Only the second bomb's blast reaches this enemy.
    GameObject& far = Enemy(3.2f, -3.0f);
    Begin();
    harness.Step(1);
    first.ExternalBlastImpact();
    EXPECT_TRUE(second.exploded());
    EXPECT_FALSE(second.gameObject().activeSelf());
    EXPECT_TRUE(Dead(far));
}

struct WallCase {
    float blastDistance;
    float speed;  // the bomb's push and the wall's own, both along the lifted direction
};

class BrickWallFlies : public BombTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(BrickWallFlies, LooseWithItsOwnPushOfAtLeastThreeMetres) {
    game::Bomb& bomb = BombAt(0.0f, -3.0f);  // radius 2.5, strength 15
    GameObject& brick = Box(Make("Brick", 1.5f, -3.0f));
    Rigidbody& body = *brick.GetComponent<Rigidbody>();
    body.isKinematic = true;
    auto* wall = brick.AddComponent<game::BrickWall>();
    wall->blastDistance = GetParam().blastDistance;
    wall->upwardBlast = 1.0f;
    Begin();
    harness.Step(1);
    bomb.ExternalBlastImpact();
    EXPECT_FALSE(body.isKinematic);
    // Both pushes come from 1 m below the bomb: away and upwards.
    const Vector3 v = body.velocity();
    EXPECT_NEAR(v.Magnitude(), GetParam().speed, 0.05f);
    EXPECT_NEAR(v.y / v.x, 1.0f / 1.5f, 0.01f);
    harness.Step(20);
    EXPECT_GT(body.position().y, -3.0f);
}

// Bomb: 15 x (1 - 1.5 / 2.5) = 6; wall: d x (1 - 1.5 / d) with d = max(blastDistance, 3).
INSTANTIATE_TEST_SUITE_P(Distances, BrickWallFlies,
                         ::testing::Values(WallCase{1.0f, 7.5f},     // acts as 3
                                           WallCase{3.0f, 7.5f},     //
                                           WallCase{6.0f, 10.5f}));  //

struct HitCase {
    const char* what;
    float highCollisionForce;
    float dropFrom;  // the enemy's height above the pit's centre
    bool over;       // the level is already lost
    int hits;
};

std::ostream& operator<<(std::ostream& os, const HitCase& c) {
    return os << c.what;
}

class EnemyHit : public BombTest, public ::testing::WithParamInterface<HitCase> {
protected:
    // The hit effects in the scene now, and where the last one stands.
    static int Hits(Vector3* at = nullptr) {
        int n = 0;
        for (GameObject* go : engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (go->name() != "Hit" || !go->activeSelf()) continue;
            ++n;
            if (at != nullptr) *at = go->transform().position();
        }
        return n;
    }
};

TEST_P(EnemyHit, ShowsWhereItLandsHardWhileTheLevelIsOn) {
    // The enemy falls down a dug shaft into a pit of radius 1.5 whose floor is at y -5.5.
    GameObject& enemy = Enemy(0.0f, -4.0f + GetParam().dropFrom);
    auto* effects = enemy.GetComponent<game::EnemyCollisionEffects>();
    ASSERT_NE(effects, nullptr) << "the shipped enemy shows no hits";
    effects->highCollisionForce = GetParam().highCollisionForce;
    Begin();
    Pit(0.0f, -4.0f);
    Dig(0.0f, -4.0f + GetParam().dropFrom, 0.0f, -4.0f);
    if (GetParam().over) RecoverySession::SetFailed(true);
    harness.Step(120);
    Vector3 at;
    EXPECT_EQ(Hits(&at), GetParam().hits);
    if (GetParam().hits > 0) {
        EXPECT_LT(at.y, -4.8f) << "the hit shows away from the floor";
        EXPECT_NEAR(at.x, 0.0f, 0.6f);
    }
}

// A fall of 3.5 m meets the floor at about 8 m/s.
INSTANTIATE_TEST_SUITE_P(Falls, EnemyHit,
                         ::testing::Values(HitCase{"hard", 3.0f, 2.5f, false, 1},
                                           HitCase{"below_the_force", 20.0f, 2.5f, false, 0},
                                           HitCase{"level_over", 3.0f, 2.5f, true, 0}));

TEST_F(EnemyHit, HardContactsCloserThanATenthOfASecondShowOneHit) {
    GameObject& enemy = Enemy(2.0f, -4.0f);
    auto* effects = enemy.GetComponent<game::EnemyCollisionEffects>();
    ASSERT_NE(effects, nullptr);
    effects->highCollisionForce = 100.0f;  // while it settles in its pit
    Begin();
    Pit(2.0f, -4.0f);
    harness.Step(60);
    effects->highCollisionForce = 3.0f;
    engine::Collision hard;
    hard.relativeVelocity = Vector3(0.0f, -6.0f, 0.0f);
    hard.contacts.resize(1);
    hard.contacts[0].point = Vector3(2.0f, -5.5f, 2.0f);
    engine::Collision soft = hard;
    soft.relativeVelocity = Vector3(0.0f, -2.0f, 0.0f);
    engine::Collision pointless = hard;
    pointless.contacts.clear();

    effects->OnCollisionEnter(soft);
    effects->OnCollisionEnter(pointless);  // hard, but with no point to show it at
    EXPECT_EQ(Hits(), 0);
    harness.StepSeconds(0.12);
    effects->OnCollisionEnter(hard);
    harness.StepSeconds(0.05);
    effects->OnCollisionEnter(hard);
    EXPECT_EQ(Hits(), 1);
    harness.StepSeconds(0.06);
    effects->OnCollisionEnter(hard);
    EXPECT_EQ(Hits(), 2);
}

}  // namespace
