// Named effects: where they appear, how long they live, how they restart, and the shield bubble
// of a ball that is spawned once and then only stopped and restarted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/KeepParticleUpright.h"
#include "game/presentation/PlayerEffects.h"
#include "game/presentation/PresentationSound.h"
#include "game/presentation/RecoveredEffects.h"
#include "testing/Harness.h"

using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector3;
using game::RecoveredEffects;

namespace {

// Checks effects spawned by name and the ball effects built on them, in an empty scene with a
// loader hook. The hook notes each requested path and passes the request on to the real resources,
// so tests can check both the spawned objects and how often a template was asked for. Time moves
// only when a test steps the harness, which is why particle counts are read right after a call to
// see its immediate result and after a step to see emission.
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() {
        harness.EmptyScene("Effects");
        RecoveredEffects::SetLoaderForTesting([this](const std::string& path) {
            asked.push_back(path);
            return engine::Resources::Load<GameObject>(path);
        });
    }
    // The hook captures this fixture, so it has to be removed before the fixture's members are
    // gone.
    ~EffectsTest() override { RecoveredEffects::SetLoaderForTesting(nullptr); }

    int Asked(const std::string& path) const {
        int n = 0;
        for (const std::string& p : asked)
            n += p == path ? 1 : 0;
        return n;
    }

    testkit::Harness harness;
    std::vector<std::string> asked;
};

int Particles(GameObject& fx) {
    int n = 0;
    // Inactive children are included, so the count also holds for an effect that Stop has hidden.
    for (ParticleSystem* s : fx.GetComponentsInChildren<ParticleSystem>(true)) {
        n += s->particleCount();
    }
    return n;
}

TEST_F(EffectsTest, MissingTemplateIsAskedForOnceAndSpawnsNothing) {
    for (int i = 0; i < 3; ++i) {
        // Three spawns lead to a single request below, because the miss is remembered as well as a
        // hit would be.
        EXPECT_EQ(RecoveredEffects::Spawn("NoSuchEffect", Vector3(), nullptr, 5.0f), nullptr);
    }
    EXPECT_EQ(Asked("RecoveredFX/NoSuchEffect"), 1);
    RecoveredEffects::Warm();
    RecoveredEffects::Warm();
    for (const char* name : {"Explosion", "Hit", "Shield", "Tornado"}) {
        EXPECT_EQ(Asked(std::string("RecoveredFX/") + name), 1) << name;
        // Loads straight from the resources, past the recording hook, so this check doesn't raise
        // the counts.
        EXPECT_NE(engine::Resources::Load<GameObject>(std::string("RecoveredFX/") + name), nullptr)
            << name;
    }
}

// Each shipped effect appears where it is spawned, under its parent with its world placement,
// active and emitting, and goes away after its lifetime (or stays with none).
TEST_F(EffectsTest, SpawnedEffectsPlayWhereAskedAndLiveTheirLifetime) {
    struct Case {
        const char* name;
        bool parented;
        float lifetime;
    };
    const Case cases[] = {
        {"Explosion", false, 5.0f},  // a bomb: at the blast, on its own
        {"Hit", false, 5.0f},        // a hard knock: at the contact point
        {"Shield", true, 0.0f},      // around a ball, kept
        {"Tornado", true, 0.0f},     // under the level, kept until the booster ends
    };
    for (const Case& c : cases) {
        GameObject& parent = harness.Create("Parent");
        parent.transform().SetPosition(Vector3(1.0f, 2.0f, 0.0f));
        // Differs from the parent's position on purpose: if the point were taken as local, the
        // effect would land at (4, 1, 2) and fail the placement check.
        const Vector3 at(3.0f, -1.0f, 2.0f);
        GameObject* fx = RecoveredEffects::Spawn(
            c.name, at, c.parented ? &parent.transform() : nullptr, c.lifetime);
        ASSERT_NE(fx, nullptr) << c.name;
        // The reference turns false once the object is destroyed, so it can still be tested when
        // the raw pointer can't be used.
        engine::Ref<GameObject> alive(fx);
        EXPECT_TRUE(fx->activeInHierarchy()) << c.name;
        EXPECT_LT((fx->transform().position() - at).Magnitude(), 1e-4f) << c.name;
        EXPECT_EQ(fx->transform().parent(), c.parented ? &parent.transform() : nullptr);
        harness.Step(3);
        EXPECT_GT(Particles(*fx), 0) << c.name;
        // Stops just short of the 5 second lifetime; the next 0.2 seconds pass it. Effects with
        // lifetime 0 must survive both.
        harness.StepSeconds(4.9);
        EXPECT_TRUE(alive) << c.name;
        harness.StepSeconds(0.2);
        EXPECT_EQ(static_cast<bool>(alive), c.lifetime <= 0.0f) << c.name;
    }
}

TEST_F(EffectsTest, PlayRestartsFromEmptyAndStopClearsAndHides) {
    GameObject* fx = RecoveredEffects::Spawn("Tornado", Vector3(), nullptr, 0.0f);
    ASSERT_NE(fx, nullptr);
    harness.Step(30);
    // Needs a well filled effect first, or the drop to zero after Play would prove nothing.
    ASSERT_GT(Particles(*fx), 10);
    RecoveredEffects::Play(fx);
    // Play clears the old particles at once, and new ones appear only with the next step.
    EXPECT_EQ(Particles(*fx), 0);
    for (ParticleSystem* s : fx->GetComponentsInChildren<ParticleSystem>()) {
        EXPECT_TRUE(s->isPlaying());
    }
    harness.Step(1);
    EXPECT_GT(Particles(*fx), 0);
    RecoveredEffects::Stop(fx);
    EXPECT_EQ(Particles(*fx), 0);
    EXPECT_FALSE(fx->activeSelf());
    // Both calls must accept null, which is what Spawn returns for a missing template.
    RecoveredEffects::Play(nullptr);
    RecoveredEffects::Stop(nullptr);
}

TEST_F(EffectsTest, ShieldBubbleIsSpawnedOnceThenStoppedAndRestarted) {
    GameObject& ball = harness.Create("Ball");
    ball.transform().SetPosition(Vector3(2.0f, 1.0f, 2.0f));
    auto* effects = ball.AddComponent<game::PlayerEffects>();
    effects->ShieldEffect(false);  // off before it ever was on: nothing to do
    EXPECT_EQ(effects->particleEffect.get(), nullptr);

    effects->ShieldEffect(true);
    GameObject* bubble = effects->particleEffect.get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->transform().parent(), &ball.transform());
    EXPECT_LT((bubble->transform().position() - ball.transform().position()).Magnitude(), 1e-4f);
    ASSERT_NE(bubble->GetComponent<game::KeepParticleUpright>(), nullptr);

    // The bubble holds its rotation while the ball rolls.
    const engine::Quaternion upright = bubble->transform().rotation();
    ball.transform().SetRotation(engine::Quaternion::Euler(Vector3(0.0f, 0.0f, 70.0f)));
    harness.Step(20);
    // The dot product of two unit quaternions is the cosine of half the angle between them. A
    // bubble that rolled along by 70 degrees would give about 0.82, far below the limit.
    EXPECT_GT(engine::Quaternion::Dot(bubble->transform().rotation(), upright), 0.9999f);
    const int running = Particles(*bubble);
    // With no particles the next comparison would hold even if the second call had restarted the
    // bubble.
    ASSERT_GT(running, 0);
    effects->ShieldEffect(true);  // already on: the particles go on
    EXPECT_EQ(Particles(*bubble), running);

    effects->ShieldEffect(false);
    EXPECT_FALSE(bubble->activeSelf());
    effects->ShieldEffect(true);
    // Switching on again reuses the same object but starts its particles from empty, unlike the
    // call made while it was already on.
    EXPECT_EQ(effects->particleEffect.get(), bubble);
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_EQ(Particles(*bubble), 0);
    EXPECT_EQ(Asked("RecoveredFX/Shield"), 1);
    // Counts inactive children too, so a second bubble left hidden under the ball would show up
    // here.
    EXPECT_EQ(ball.GetComponentsInChildren<game::KeepParticleUpright>(true).size(), 1u);
}

TEST_F(EffectsTest, MealPlaysCrumbsAndTheEatenSoundOnce) {
    std::vector<std::pair<game::PresentationSound::Cue, float>> cues;
    // The listener writes to a local vector by reference, so it is removed at the end of the test,
    // before that vector goes away.
    game::PresentationSound::SetListenerForTesting(
        [&](game::PresentationSound::Cue cue, float volume) { cues.emplace_back(cue, volume); });
    GameObject& ball = harness.Create("Ball");
    auto* effects = ball.AddComponent<game::PlayerEffects>();
    effects->PlayEatEffect();  // no crumbs set: only the sound
    GameObject& crumbs = harness.Create("Crumbs", &ball.transform());
    auto* system = crumbs.AddComponent<ParticleSystem>();
    // With no start on awake, no loop and no steady rate, the single burst of 12 can come only
    // from PlayEatEffect, which makes the exact count below possible.
    system->SetPlayOnAwake(false);
    system->SetLoop(false);
    system->SetBursts({{0.0f, 12}});
    system->SetRateOverTime(0.0f);
    effects->eatCrumble = system;
    effects->PlayEatEffect();
    harness.Step(2);
    EXPECT_EQ(system->particleCount(), 12);
    // One cue for each of the two calls: the sound doesn't depend on crumbs being set.
    ASSERT_EQ(cues.size(), 2u);
    for (const auto& c : cues) {
        EXPECT_EQ(c.first, game::PresentationSound::Cue::Eaten);
        EXPECT_FLOAT_EQ(c.second, 0.7f);
    }

    // A crumb burst is a copy of its own at the ball that cleans itself up.
    ball.transform().SetPosition(Vector3(4.0f, 0.0f, 0.0f));
    effects->PlayParticle();
    harness.Step(1);
    // The two systems are the original under the ball and the new copy; after 5.1 seconds only the
    // original is left.
    EXPECT_EQ(engine::FindObjectsOfType<ParticleSystem>().size(), 2u);
    harness.StepSeconds(5.1);
    EXPECT_EQ(engine::FindObjectsOfType<ParticleSystem>().size(), 1u);
    game::PresentationSound::SetListenerForTesting(nullptr);
}

}  // namespace
