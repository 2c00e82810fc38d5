// Enemy moods with their sweat and squeak, pupils that follow the nearest enemy, eyelids that
// blink, and a ball's animator driven by name.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerEating.h"
#include "game/presentation/BallAnimatorController.h"
#include "game/presentation/BlinkController.h"
#include "game/presentation/EnemyMoodController.h"
#include "game/presentation/EyeLookAtNearestEnemy.h"
#include "game/presentation/PlayOnAwakeExpresion.h"
#include "game/presentation/PresentationSound.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"

using engine::GameObject;
using engine::Vector3;
using game::EnemyMood;
using game::PresentationSound;
using game::RecoverySession;

namespace {

// Fixture for tests that share the session's static state and the sound listener. Both are global,
// so they are set up in the constructor and put back in the destructor, and no test sees another's
// level, outcome or squeaks.
class CharacterTest : public ::testing::Test {
protected:
    CharacterTest() {
        harness.EmptyScene("Characters");
        RecoverySession::ResetStatics();
        // The listener captures this fixture, so it must be removed before the fixture goes away.
        // It counts only the scared cue and checks its volume at each squeak; other cues pass
        // unnoticed.
        PresentationSound::SetListenerForTesting([this](PresentationSound::Cue cue, float volume) {
            if (cue == PresentationSound::Cue::EnemyScared) {
                ++squeaks;
                EXPECT_FLOAT_EQ(volume, 0.3f);
            }
        });
    }
    ~CharacterTest() override {
        PresentationSound::SetListenerForTesting(nullptr);
        RecoverySession::ResetStatics();
    }

    // A level with one player ball at the origin; the session plays it.
    GameObject& MakeLevel() {
        level = &harness.Create("Level");
        level->AddComponent<game::Level>();
        // The player is a child of the level and has its PlayerEating before BeginLevel is called,
        // so it is already in place when the session receives the level.
        player = &harness.Create("Player", &level->transform());
        player->AddComponent<game::PlayerEating>();
        RecoverySession::BeginLevel(level->GetComponent<game::Level>(), 0, 1);
        RecoverySession::SetTarget(5);
        return *level;
    }

    testkit::Harness harness;
    GameObject* level = nullptr;
    GameObject* player = nullptr;
    int squeaks = 0;
};

TEST_F(CharacterTest, EnemyTurnsScaredWithSweatAndOneSqueakPerApproach) {
    MakeLevel();
    engine::Texture idleFace(4, 4);
    engine::Texture scaredFace(4, 4);
    GameObject& enemy = harness.Create("Enemy", &level->transform());
    enemy.transform().SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    GameObject& face = harness.Create("Face", &enemy.transform());
    auto* sprite = face.AddComponent<engine::SpriteRenderer>();
    GameObject& drops = harness.Create("Sweat", &enemy.transform());
    auto* sweat = drops.AddComponent<engine::ParticleSystem>();
    sweat->SetPlayOnAwake(false);
    // The enemy is switched off while its controller is added and wired, so the face, the sweat
    // and the mood list are all set by the time the component wakes.
    enemy.SetActive(false);
    auto* mood = enemy.AddComponent<game::EnemyMoodController>();
    mood->moodSmileObject = sprite;
    mood->sweating = sweat;
    // The entry without a sprite stands before the real scared one. If the search stopped at the
    // first matching mood, the scared face would never appear.
    mood->moodDatas = {{nullptr, EnemyMood::ScaryMood},  // passed over: no sprite
                       {&idleFace, EnemyMood::IdleMood},
                       {&scaredFace, EnemyMood::ScaryMood}};
    enemy.SetActive(true);
    harness.Step(2);
    EXPECT_EQ(mood->currentMood(), EnemyMood::IdleMood);
    EXPECT_EQ(sprite->sprite(), &idleFace);
    EXPECT_FALSE(sweat->isPlaying());

    // The player stands at the origin, so 3.9 and 4.1 lie on either side of the distance of 4 at
    // which the mood turns. The second round shows that calming down makes the squeak ready again.
    for (int approach = 1; approach <= 2; ++approach) {
        enemy.transform().SetPosition(Vector3(3.9f, 0.0f, 0.0f));
        harness.StepSeconds(1.0);
        EXPECT_EQ(mood->currentMood(), EnemyMood::ScaryMood);
        EXPECT_EQ(sprite->sprite(), &scaredFace);
        EXPECT_TRUE(sweat->isEmitting());
        // A whole second spent close by still gives one squeak: the count equals the number of
        // approaches, not of frames or scans.
        EXPECT_EQ(squeaks, approach);
        enemy.transform().SetPosition(Vector3(4.1f, 0.0f, 0.0f));
        harness.StepSeconds(0.2);
        EXPECT_EQ(mood->currentMood(), EnemyMood::IdleMood);
        EXPECT_FALSE(sweat->isEmitting());
    }

    // A mood without a sprite keeps the last one; after the outcome moods stay as they are.
    mood->SetMood(EnemyMood::EvilHappy);
    // The idle face is still there from the end of the last approach, since the list has no entry
    // for EvilHappy.
    EXPECT_EQ(sprite->sprite(), &idleFace);
    // Once the session has failed, nearness no longer counts. The mood is set to idle by hand, the
    // enemy is moved to distance 1, well inside 4, and a second later it is still idle and the
    // squeaks are still 2.
    RecoverySession::SetFailed(true);
    mood->SetMood(EnemyMood::IdleMood);
    enemy.transform().SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    harness.StepSeconds(1.0);
    EXPECT_EQ(mood->currentMood(), EnemyMood::IdleMood);
    EXPECT_EQ(squeaks, 2);
}

TEST_F(CharacterTest, PupilsFollowTheNearestLiveEnemyWithinTheirOffset) {
    MakeLevel();
    // The near enemy is 3 units straight up and the far one 20 units to the right, so the
    // direction of the pupil shows which of them it follows.
    GameObject& near = harness.Create("Near", &level->transform());
    near.transform().SetPosition(Vector3(0.0f, 3.0f, 0.0f));
    auto* nearEatable = near.AddComponent<game::Eatable>();
    GameObject& far = harness.Create("Far", &level->transform());
    far.transform().SetPosition(Vector3(20.0f, 0.0f, 0.0f));
    far.AddComponent<game::Eatable>();

    GameObject& face = harness.Create("Face", &player->transform());
    GameObject& pupil = harness.Create("Pupil", &face.transform());
    // This is the rest position that the offset is measured from. Its depth of -0.1 must survive,
    // because the pupil moves only in x and y.
    pupil.transform().SetLocalPosition(Vector3(0.2f, 0.0f, -0.1f));
    face.SetActive(false);
    auto* eyes = face.AddComponent<game::EyeLookAtNearestEnemy>();
    eyes->pupils = {&pupil};
    eyes->maxPupilOffset = 0.1f;
    eyes->followSpeed = 0.0f;  // counts as 1
    // Zero sets no limit here: the far enemy, 20 units away, is still looked at once the near one
    // is out of play.
    eyes->maxLookDistance = 0.0f;
    face.SetActive(true);

    harness.Step(1);
    EXPECT_EQ(eyes->target(), nearEatable);
    // After one frame at speed 1 the pupil has moved 1 - e^(-1/60) of the way up.
    const float k = 1.0f - std::exp(-1.0f / 60.0f);
    // k is about 0.0165, so the pupil has risen only about 0.0017 of its 0.1. A pupil that jumped
    // straight to its goal would be far outside the tolerance.
    EXPECT_NEAR(pupil.transform().localPosition().y, 0.1f * k, 1e-4f);
    // It settles maxPupilOffset from rest, towards the enemy (up and a little to the left).
    harness.StepSeconds(8.0);
    // The direction from the pupil's rest at x 0.2 to the enemy at (0, 3) is (-0.2, 3), about
    // 3.007 long. The offset of 0.1 along it gives y 0.0998 and x 0.1933. After 8 s at speed 1
    // only e^-8, about 0.0003, of the way is left, which is inside the tolerance.
    const float len = std::sqrt(0.2f * 0.2f + 3.0f * 3.0f);
    EXPECT_NEAR(pupil.transform().localPosition().y, 0.1f * 3.0f / len, 1e-4f);
    EXPECT_NEAR(pupil.transform().localPosition().x, 0.2f - 0.1f * 0.2f / len, 1e-4f);
    EXPECT_FLOAT_EQ(pupil.transform().localPosition().z, -0.1f);

    // Eaten or hidden enemies are never looked at: the pupil turns to the far one.
    nearEatable->SetIsConsumed(true);
    harness.StepSeconds(8.0);
    // The far enemy is level with the pupil on the right, so the whole offset goes into x: 0.2 +
    // 0.1 = 0.3.
    EXPECT_NEAR(pupil.transform().localPosition().x, 0.3f, 1e-3f);
    EXPECT_NEAR(pupil.transform().localPosition().y, 0.0f, 1e-3f);
    // A pupil come to rest turns again when the enemy it looks at moves.
    eyes->followSpeed = 60.0f;
    harness.StepSeconds(2.0);
    // Straight below the pupil's rest at x 0.2, so the offset is purely downward and the goal is
    // (0.2, -0.1).
    far.transform().SetPosition(Vector3(0.2f, -20.0f, 0.0f));
    harness.StepSeconds(2.0);
    EXPECT_NEAR(pupil.transform().localPosition().x, 0.2f, 1e-3f);
    EXPECT_NEAR(pupil.transform().localPosition().y, -0.1f, 1e-3f);
    // Beyond the look distance: back to rest.
    eyes->maxLookDistance = 5.0f;
    // The enemy is 20 units away and the limit is now 5, so there is no target and the goal is the
    // rest position again.
    harness.StepSeconds(8.0);
    EXPECT_EQ(eyes->target(), nullptr);
    EXPECT_NEAR(pupil.transform().localPosition().x, 0.2f, 1e-3f);
}

TEST_F(CharacterTest, EyelidRestsThenBlinksAndComesBack) {
    GameObject& a = harness.Create("A");
    GameObject& b = harness.Create("B");
    // The points are 0.3 apart, which takes 0.1 s at 3 m/s.
    b.transform().SetPosition(Vector3(0.0f, -0.3f, 0.0f));
    GameObject& lid = harness.Create("Lid");
    lid.SetActive(false);
    auto* blink = lid.AddComponent<game::BlinkController>();
    blink->pointA = &a.transform();
    blink->pointB = &b.transform();
    blink->loop = false;
    lid.SetActive(true);
    harness.StepSeconds(3.9);
    EXPECT_FLOAT_EQ(lid.transform().position().y, 0.0f);  // 4 s of rest at A
    // At 4.05 s the lid has been closing for about 0.05 s and should be near -0.15. The limit of
    // -0.05 leaves room for a frame or two of delay.
    harness.StepSeconds(0.15);
    EXPECT_LT(lid.transform().position().y, -0.05f);  // closing at 3 m/s
    // At 4.25 s. The lid reaches B at about 4.1 s and leaves it at about 4.15 s, so it has 0.1 s
    // for the way back.
    harness.StepSeconds(0.2);
    EXPECT_NEAR(lid.transform().position().y, 0.0f, 1e-4f);  // back after 0.05 s at B
    EXPECT_EQ(blink->state(), 4);                            // no loop: stopped at A
    harness.StepSeconds(5.0);
    EXPECT_NEAR(lid.transform().position().y, 0.0f, 1e-4f);

    // Without pointB it never moves; without pointA it shuttles from where it stood.
    GameObject& still = harness.Create("Still");
    // This one gets neither point, so it has nowhere to go and keeps its x of 1.
    still.transform().SetPosition(Vector3(1.0f, 1.0f, 0.0f));
    still.AddComponent<game::BlinkController>();
    GameObject& roaming = harness.Create("Roaming");
    roaming.transform().SetPosition(Vector3(5.0f, 0.0f, 0.0f));
    roaming.SetActive(false);
    auto* r = roaming.AddComponent<game::BlinkController>();
    r->pointB = &b.transform();
    // Starting at B puts the lid there on activation, before any frame is stepped, as the check
    // right after SetActive shows. Its own starting place, (5, 0, 0), has to be remembered before
    // that jump, since it stands in for the missing pointA.
    r->startAtA = false;
    r->delayAtB = 0.1f;
    roaming.SetActive(true);
    EXPECT_FLOAT_EQ(roaming.transform().position().x, 0.0f);  // starts at B
    harness.StepSeconds(3.0);
    EXPECT_FLOAT_EQ(still.transform().position().x, 1.0f);
    // The way from B is about 5 units. Even at 3 m/s it takes about 1.7 s after the 0.1 s delay,
    // so at 3 s the lid is inside its 4 s rest at A.
    EXPECT_NEAR(roaming.transform().position().x, 5.0f, 1e-4f);  // resting at A
}

// Adds a ball with a small hand-made controller to the character fixture, so the driver is tested
// against known parameters and states without any shipped content.
class BallAnimatorTest : public CharacterTest {
protected:
    BallAnimatorTest() {
        // One second long, so normalized time reads the same as seconds played.
        eatenClip.length = 1.0f;
        // EatenComplete starts true and IsEating false, the opposite of what the start of a meal
        // sets, so both checks prove a write. EatenStart is the only trigger; Dead is a bool
        // although the driver asks for it as a trigger.
        controller.parameters = {{"IsEating", engine::AnimatorParameterType::Bool, 0.0f},
                                 {"EatenComplete", engine::AnimatorParameterType::Bool, 1.0f},
                                 {"EatenStart", engine::AnimatorParameterType::Trigger, 0.0f},
                                 {"Dead", engine::AnimatorParameterType::Bool, 0.0f}};
        engine::AnimatorLayer layer;
        layer.states = {{"Idle", nullptr, 1.0f}, {"Eaten", &eatenClip, 1.0f}};
        controller.layers.push_back(layer);
        ball = &harness.Create("Ball");
        // Off until the controller is assigned and the driver added, so both components wake with
        // everything in place.
        ball->SetActive(false);
        anim = ball->AddComponent<engine::Animator>();
        anim->controller = &controller;
        driver = ball->AddComponent<game::BallAnimatorController>();
        ball->SetActive(true);
    }
    // States are compared by the hash of their name, on the first layer.
    int State() const { return anim->currentStateHash(0); }

    // The state and the animator are given plain pointers to the clip and the controller, so both
    // are kept as members that last for the whole test body.
    engine::AnimationClip eatenClip;
    engine::AnimatorController controller;
    GameObject* ball = nullptr;
    engine::Animator* anim = nullptr;
    game::BallAnimatorController* driver = nullptr;
};

TEST_F(BallAnimatorTest, MealsSetTheNamedParametersAndPlayEaten) {
    using engine::Animator;
    // No frame is stepped in this test, so the trigger has not been used up and Eaten must already
    // be the current state, at time 0, when the call returns.
    driver->EatenStartAnimation();
    EXPECT_TRUE(anim->GetBool("IsEating"));
    EXPECT_FALSE(anim->GetBool("EatenComplete"));
    EXPECT_TRUE(anim->IsTriggerSet(Animator::StringToHash("EatenStart")));
    EXPECT_EQ(State(), Animator::StringToHash("Eaten"));
    EXPECT_FLOAT_EQ(anim->normalizedTime(0), 0.0f);
    driver->EatenCompleteAnim(true);
    EXPECT_FALSE(anim->GetBool("IsEating"));
    EXPECT_TRUE(anim->GetBool("EatenComplete"));

    // A trigger asked for on a bool sets the bool; a missing name does nothing.
    driver->PlayerDead();
    EXPECT_TRUE(anim->GetBool("Dead"));
    driver->HappilyEatenStart();
    driver->Set("EatenStart", true);  // a trigger without asking for one: nothing
    // The trigger has been set since EatenStartAnimation. It must be cleared first, or the check
    // below could not tell an old value from a new one.
    anim->ResetTrigger(Animator::StringToHash("EatenStart"));
    driver->Set("EatenStart", true);
    EXPECT_FALSE(anim->IsTriggerSet(Animator::StringToHash("EatenStart")));

    // An animator that is off is left alone.
    anim->SetEnabled(false);
    // EatenCompleteAnim left IsEating false, so a write to the disabled animator would show as
    // true.
    driver->Set("IsEating", true);
    EXPECT_FALSE(anim->GetBool("IsEating"));
}

TEST_F(BallAnimatorTest, PlayOnAwakeStartsItsStateWheneverShown) {
    GameObject& child = harness.Create("Mood", &ball->transform());
    child.SetActive(false);
    auto* a = child.AddComponent<engine::Animator>();
    a->controller = &controller;
    auto* play = child.AddComponent<game::PlayOnAwakeExpresion>();
    play->animationHashName = "Eaten";
    child.SetActive(true);
    // Checked straight after activation: the state starts on being shown, not on a later frame.
    EXPECT_EQ(a->currentStateHash(0), engine::Animator::StringToHash("Eaten"));
    harness.StepSeconds(0.5);
    EXPECT_GT(a->normalizedTime(0), 0.4f);
    // Hiding and showing again must restart the state. Its time was above 0.4, so a state that
    // merely went on would not read 0.
    child.SetActive(false);
    child.SetActive(true);
    EXPECT_FLOAT_EQ(a->normalizedTime(0), 0.0f);
}

}  // namespace
