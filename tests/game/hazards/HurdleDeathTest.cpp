// Killing hurdles and the death receivers of balls, enemies and creatures: who dies of what,
// what a death shows and does to the level, and what protects a ball.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/hazards/BeeDeath.h"
#include "game/hazards/EnemyDeath.h"
#include "game/hazards/HurdleDeath.h"
#include "game/hazards/PlayerDeath.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"

using engine::GameObject;
using engine::Vector3;
using game::DeathEffectType;
using game::HurdleDeath;
using game::RecoverySession;

namespace {

// A character of one kind: a dynamic body and a sphere on its root, a living face and a
// hidden dead face below it.
struct Character {
    GameObject* go = nullptr;
    engine::Rigidbody* body = nullptr;
    GameObject* simpleFace = nullptr;
    GameObject* deadFace = nullptr;
    // Make sets one of these three, by kind, and leaves the other two null. Dead relies on that to
    // choose its test.
    game::PlayerDeath* player = nullptr;
    game::EnemyDeath* enemy = nullptr;
    game::BeeDeath* bee = nullptr;

    // Dead as its kind shows it: a dead face for balls and enemies, gone for a creature.
    bool Dead() const {
        // A creature leaves both pointers null and falls through to the active flag. `go` must
        // already be set by then, since a default Character would dereference null.
        if (player != nullptr) return player->IsDead();
        if (enemy != nullptr) return enemy->IsDead();
        return !go->activeSelf();
    }
};

// EnemyMarkedEnemy gets the same EnemyDeath as Enemy, but with its deathType set. The pair shows
// what a hurdle makes of an enemy whose type was left at the default.
enum class Kind { Player, Enemy, EnemyMarkedEnemy, Bee };

class DeathTest : public ::testing::Test {
protected:
    DeathTest() {
        // Session state is static and would otherwise carry over from the previous test, so it is
        // reset before a session begins. There is no level object here. The final 1 is the number
        // to eat, so SetEaten(1) alone completes the session.
        harness.EmptyScene("Hazards");
        RecoverySession::ResetStatics();
        RecoverySession::BeginLevel(nullptr, 0, 1);
    }

    // Gravity is off by default, so a character stays where it is put and dies only by what the
    // test does to it. The returned pointers are borrowed, and nothing here deletes the objects.
    static Character Make(Kind kind, Vector3 position = Vector3(), bool gravity = false) {
        Character c;
        c.go = GameObject::Create("Character");
        c.go->transform().SetPosition(position);
        c.body = c.go->AddComponent<engine::Rigidbody>();
        c.body->useGravity = gravity;
        c.go->AddComponent<engine::SphereCollider>()->radius = 0.5f;
        c.simpleFace = GameObject::Create("Face", &c.go->transform());
        c.deadFace = GameObject::Create("DeadFace", &c.go->transform());
        // The dead face starts hidden, so finding it active later proves that the death showed it.
        c.deadFace->SetActive(false);
        switch (kind) {
            case Kind::Player:
                c.player = c.go->AddComponent<game::PlayerDeath>();
                c.player->simpleFace = c.simpleFace;
                c.player->deadFace = c.deadFace;
                break;
            case Kind::Enemy:
            case Kind::EnemyMarkedEnemy:
                c.enemy = c.go->AddComponent<game::EnemyDeath>();
                c.enemy->simpleFace = c.simpleFace;
                c.enemy->deadFace = c.deadFace;
                // The plain enemy keeps its default type, which the table below shows to be
                // matched by a hurdle listing Player and not by one listing Enemy.
                if (kind == Kind::EnemyMarkedEnemy) c.enemy->deathType = DeathEffectType::Enemy;
                break;
            case Kind::Bee:
                c.bee = c.go->AddComponent<game::BeeDeath>();
                break;
        }
        return c;
    }

    // The hurdle has no collider. Tests either call TryKill directly or add a shape themselves.
    // Leaving out the list gives a hurdle that kills every kind.
    static HurdleDeath& Hurdle(std::vector<DeathEffectType> kinds = {}) {
        auto* hurdle = GameObject::Create("Hurdle")->AddComponent<HurdleDeath>();
        hurdle->deathCharacters = std::move(kinds);
        return *hurdle;
    }

    testkit::Harness harness;
};

// Death and failure are separate expectations because a creature can die while the session goes
// on.
struct KindCase {
    std::vector<DeathEffectType> kills;
    Kind victim;
    bool dies;
    bool fails;  // the level with it
};

class HurdleKinds : public DeathTest, public ::testing::WithParamInterface<KindCase> {};

// TryKill is called directly and its result read at once, so no physics step takes part in the
// choice of victim.
TEST_P(HurdleKinds, KillsOnlyTheKindsItLists) {
    const KindCase& c = GetParam();
    Character victim = Make(c.victim);
    Hurdle(c.kills).TryKill(*victim.go);
    EXPECT_EQ(victim.Dead(), c.dies);
    EXPECT_EQ(RecoverySession::Failed(), c.fails);
}

using K = DeathEffectType;
INSTANTIATE_TEST_SUITE_P(
    Kinds, HurdleKinds,
    ::testing::Values(KindCase{{}, Kind::Player, true, true},          // none listed: all
                      KindCase{{}, Kind::Enemy, true, true},           //
                      KindCase{{}, Kind::Bee, true, false},            // creatures fail nothing
                      KindCase{{K::Bee}, Kind::Player, false, false},  // only creatures
                      KindCase{{K::Bee}, Kind::Bee, true, false},      //
                      KindCase{{K::Player}, Kind::Enemy, true, true},  // unset enemy: Player
                      KindCase{{K::Enemy}, Kind::Enemy, false, false},
                      KindCase{{K::Enemy}, Kind::EnemyMarkedEnemy, true, true},
                      KindCase{{K::Enemy, K::Bee}, Kind::Player, false, false}));

TEST_F(DeathTest, ADeathSwapsTheFacesAndStopsTheCharacterAndItsCarrier) {
    GameObject* carrier = GameObject::Create("Carrier");
    auto* carrierBody = carrier->AddComponent<engine::Rigidbody>();
    Character ball = Make(Kind::Player);
    // The ball now has two bodies on its parent chain, its own and the carrier's. Stopping the
    // ball's alone would leave the carrier free to drag a dead ball along.
    ball.go->transform().SetParent(&carrier->transform());
    Hurdle().TryKill(*ball.go);
    EXPECT_FALSE(ball.simpleFace->activeSelf());
    EXPECT_TRUE(ball.deadFace->activeSelf());
    EXPECT_TRUE(ball.body->isKinematic);
    EXPECT_TRUE(carrierBody->isKinematic);
}

TEST_F(DeathTest, ACharacterWithoutFacesStillDies) {
    Character enemy = Make(Kind::Enemy);
    enemy.enemy->simpleFace = nullptr;
    enemy.enemy->deadFace = nullptr;
    Hurdle().TryKill(*enemy.go);
    EXPECT_TRUE(enemy.Dead());
    // With its references cleared, the death leaves the face child as it was. It does not go
    // looking for faces by itself.
    EXPECT_TRUE(enemy.simpleFace->activeSelf());
    EXPECT_TRUE(RecoverySession::Failed());
}

TEST_F(DeathTest, ADeathAfterTheWinShowsButDoesNotFail) {
    RecoverySession::SetEaten(1);
    // An assertion, because without a completed session the checks below would say nothing about a
    // death after the win.
    ASSERT_TRUE(RecoverySession::Complete());
    Character ball = Make(Kind::Player);
    Hurdle().TryKill(*ball.go);
    EXPECT_TRUE(ball.Dead());
    EXPECT_TRUE(ball.deadFace->activeSelf());
    EXPECT_TRUE(ball.body->isKinematic);
    EXPECT_FALSE(RecoverySession::Failed());
    EXPECT_TRUE(RecoverySession::Complete());
}

TEST_F(DeathTest, TheShieldSavesABallUntilItRunsOut) {
    auto* powerUps = GameObject::Create("Level")->AddComponent<game::RecoveredPowerUps>();
    // The shield is an end time on the engine clock, not a duration. It is set to now + 1.0 s, so
    // the 1.1 s stepped below pass it. Nothing hands the power-ups to the ball or the hurdle.
    powerUps->shieldUntil = engine::Time::time() + 1.0f;
    Character ball = Make(Kind::Player);
    HurdleDeath& hurdle = Hurdle();
    hurdle.TryKill(*ball.go);
    EXPECT_FALSE(ball.Dead());
    EXPECT_TRUE(ball.simpleFace->activeSelf());
    EXPECT_FALSE(ball.body->isKinematic);
    EXPECT_FALSE(RecoverySession::Failed());

    // The shield guards balls only.
    Character enemy = Make(Kind::Enemy, Vector3(3.0f, 0.0f, 0.0f));
    hurdle.TryKill(*enemy.go);
    EXPECT_TRUE(enemy.Dead());
    // The enemy's death has failed the session. Clearing that lets the last check show that the
    // ball's own death fails it again.
    RecoverySession::SetFailed(false);

    harness.StepSeconds(1.1);
    hurdle.TryKill(*ball.go);
    EXPECT_TRUE(ball.Dead());
    EXPECT_TRUE(RecoverySession::Failed());
}

TEST_F(DeathTest, AReceiverOnAParentIsFound) {
    Character ball = Make(Kind::Player);
    GameObject* arm = GameObject::Create("Arm", &ball.go->transform());
    GameObject* hand = GameObject::Create("Hand", &arm->transform());
    // The hurdle is given an object two levels below the receiver, so the search has to climb past
    // Arm, which has none either.
    Hurdle().TryKill(*hand);
    EXPECT_TRUE(ball.Dead());
}

TEST_F(DeathTest, OnlyTheFirstQualifyingReceiverDies) {
    // A creature's receiver first, which this hurdle spares, then two that it kills.
    Character thing = Make(Kind::Bee);
    auto* asEnemy = thing.go->AddComponent<game::EnemyDeath>();
    asEnemy->deathType = DeathEffectType::Enemy;
    auto* asPlayer = thing.go->AddComponent<game::PlayerDeath>();
    // The receivers were added in the order creature, enemy, ball. The creature's kind is not
    // listed, so it is skipped. The enemy's is, so it dies and the search ends, although the
    // ball's kind is listed too.
    Hurdle({K::Enemy, K::Player}).TryKill(*thing.go);
    EXPECT_TRUE(thing.go->activeSelf());
    EXPECT_TRUE(asEnemy->IsDead());
    EXPECT_FALSE(asPlayer->IsDead());
}

TEST_F(DeathTest, AnInactiveReceiverIsPassedOver) {
    Character ball = Make(Kind::Player);
    GameObject* wrapper = GameObject::Create("Wrapper", &ball.go->transform());
    auto* inner =
        GameObject::Create("Inner", &wrapper->transform())->AddComponent<game::EnemyDeath>();
    // Switching off the wrapper leaves Inner's own active flag on, so the receiver is inactive
    // only through its parent. This hurdle kills every kind, so inactivity is all that spares it.
    wrapper->SetActive(false);
    Hurdle().TryKill(inner->gameObject());
    EXPECT_FALSE(inner->IsDead());
    EXPECT_TRUE(ball.Dead());
}

TEST_F(DeathTest, ACreatureReceiverTakesANewKind) {
    Character bee = Make(Kind::Bee);
    // The creature now counts as Player, so a hurdle that lists only Bee no longer matches it.
    bee.bee->SetTypeOfDeath(DeathEffectType::Player);
    Hurdle({K::Bee}).TryKill(*bee.go);
    EXPECT_FALSE(bee.Dead());
    // Balls and enemies keep theirs.
    Character ball = Make(Kind::Player);
    // Had the ball or the enemy accepted the new kind, the Bee hurdles below would kill it.
    ball.player->SetTypeOfDeath(DeathEffectType::Bee);
    Character enemy = Make(Kind::Enemy);
    enemy.enemy->SetTypeOfDeath(DeathEffectType::Bee);
    Hurdle({K::Bee}).TryKill(*ball.go);
    Hurdle({K::Bee}).TryKill(*enemy.go);
    EXPECT_FALSE(ball.Dead());
    EXPECT_FALSE(enemy.Dead());
}

enum class Entry { Trigger, Contact, OwnParticle, OthersParticle };

struct EntryCase {
    Entry entry;
    bool dies;
};

class HurdleEntries : public DeathTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(HurdleEntries, KillsWhatTouchesIt) {
    const EntryCase& c = GetParam();
    HurdleDeath& hurdle = Hurdle({K::Player});
    auto* box = hurdle.gameObject().AddComponent<engine::BoxCollider>();
    // Centred on the hurdle, the box reaches from -2 to 2 in x and its top face is at y 0.5.
    box->size = Vector3(4.0f, 1.0f, 4.0f);
    Character ball;
    switch (c.entry) {
        case Entry::Trigger: {
            box->isTrigger = true;
            // With radius 0.5 the ball starts 2.5 m clear of the box's left side at x -2, so the
            // touch comes from the move and not from the starting position.
            ball = Make(Kind::Player, Vector3(-5.0f, 0.0f, 0.0f));
            ball.body->isKinematic = true;
            // The ball touches the trigger with a child's collider.
            ball.go->GetComponent<engine::SphereCollider>()->SetEnabled(false);
            GameObject* skin = GameObject::Create("Skin", &ball.go->transform());
            skin->AddComponent<engine::SphereCollider>()->radius = 0.5f;
            ball.body->MovePosition(Vector3(0.0f, 0.0f, 0.0f));
            break;
        }
        case Entry::Contact:
            // Falls onto the hurdle's top face.
            ball = Make(Kind::Player, Vector3(0.0f, 2.0f, 0.0f), true);
            break;
        case Entry::OwnParticle:
            // At y 5 without gravity the ball never reaches the box, so the reported particle is
            // the only thing that can kill it.
            ball = Make(Kind::Player, Vector3(0.0f, 5.0f, 0.0f));
            hurdle.gameObject().AddComponent<engine::ParticleSystem>();
            // The first argument is the object that receives the report, the second the one whose
            // particle it was.
            engine::Physics::ReportParticleHit(*ball.go, hurdle.gameObject());
            break;
        case Entry::OthersParticle:
            // A ball's own particles hitting the hurdle are reported to the hurdle as well.
            ball = Make(Kind::Player, Vector3(0.0f, 5.0f, 0.0f));
            ball.go->AddComponent<engine::ParticleSystem>();
            engine::Physics::ReportParticleHit(hurdle.gameObject(), *ball.go);
            break;
    }
    harness.StepSeconds(1.0);
    EXPECT_EQ(ball.Dead(), c.dies);
    EXPECT_EQ(RecoverySession::Failed(), c.dies);
}

INSTANTIATE_TEST_SUITE_P(Entries, HurdleEntries,
                         ::testing::Values(EntryCase{Entry::Trigger, true},
                                           EntryCase{Entry::Contact, true},
                                           EntryCase{Entry::OwnParticle, true},
                                           EntryCase{Entry::OthersParticle, false}));

}  // namespace

namespace {

// Particle hits reach both objects; which system's particle it was decides who dies.
TEST_F(DeathTest, OnlyAHurdlesOwnParticlesKillAndTheyKillWhatTheyHit) {
    struct Case {
        const char* what;
        bool hurdleEmits;  // the hurdle has a particle system of its own
        bool fromHurdle;   // the particle is the hurdle's (else the ball's own spray)
        bool ballDies;
    };
    const Case cases[] = {
        {"the hurdle's particle hits the ball", true, true, true},
        {"the ball's particle hits an emitting hurdle", true, false, false},
        {"the ball's particle hits a hurdle without particles", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A death in one case leaves the session failed, so each case starts a new one. Characters
        // and hurdles from earlier cases stay in the scene, overlapping, but nothing is stepped,
        // so they never touch.
        RecoverySession::ResetStatics();
        RecoverySession::BeginLevel(nullptr, 0, 1);
        Character ball = Make(Kind::Player);
        ball.go->AddComponent<engine::ParticleSystem>();
        HurdleDeath& hurdle = Hurdle();
        // In the second case the hurdle emits but the particle is the ball's, so having a particle
        // system is not enough to kill.
        if (c.hurdleEmits) hurdle.gameObject().AddComponent<engine::ParticleSystem>();
        if (c.fromHurdle) {
            engine::Physics::ReportParticleHit(*ball.go, hurdle.gameObject());
        } else {
            engine::Physics::ReportParticleHit(hurdle.gameObject(), *ball.go);
        }
        EXPECT_EQ(ball.Dead(), c.ballDies);
        EXPECT_EQ(RecoverySession::Failed(), c.ballDies);
        // The source is recorded just while a hit is being reported. It must be null again
        // afterwards, or a later hit could be judged by the wrong emitter.
        EXPECT_EQ(engine::ParticleSystem::collisionSource(), nullptr);
    }
}

}  // namespace
