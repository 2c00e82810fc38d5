// The animator: parameters by name hash, triggers used up by the transition that takes them,
// Play at a fraction of a clip, Update(0) posing at once, unscaled updates, Rebind, and clips
// and curves read from content.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimationCurveCodec.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "testing/EngineHarness.h"

using engine::AnimationClip;
using engine::AnimationProperty;
using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::GameObject;
using engine::Vector4;

namespace {

// Collects the errors a codec reports; references are not expected.
struct RecordingReader : engine::FieldReader {
    std::vector<std::string> errors;
    // Pointer and message are joined into one string; the tests only look at whether there are
    // any.
    void Error(const std::string& pointer, const std::string& message) override {
        errors.push_back(pointer + ": " + message);
    }
    engine::Object* ResolvePath(const std::string&, int, const engine::RefTarget&,
                                const std::string&) override {
        return nullptr;
    }
    engine::Object* ResolveAsset(const std::string&, int, const engine::RefTarget&,
                                 const std::string&) override {
        return nullptr;
    }
};

// Gives each test an empty scene with a "Ball" whose animator runs a controller of three states
// over the children "Mouth" and "Tear". The clips and the controller are members because the
// states and the animator point to them, so they must stay in place for the whole test.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        harness.EmptyScene("Animator");
        // "Idle" holds the child "Mouth" at y 0; "Eaten" moves it from y 0 to y 2 over 2 s and
        // hides "Tear" after 1 s; "Dead" is reached from any state by a trigger.
        idle.tracks.push_back(
            {"Mouth", AnimationProperty::LocalPosition, nullptr, {{0, Vector4()}}});
        eaten.length = 2.0f;
        eaten.tracks.push_back({"Mouth",
                                AnimationProperty::LocalPosition,
                                nullptr,
                                {{0, Vector4()}, {2, Vector4(0, 2, 0, 0)}}});
        eaten.tracks.push_back({"Tear",
                                AnimationProperty::Active,
                                nullptr,
                                {{0, Vector4(1, 0, 0, 0)}, {1, Vector4(0, 0, 0, 0)}}});
        controller.parameters = {{"IsEating", AnimatorParameterType::Bool, 0.0f},
                                 {"Dead", AnimatorParameterType::Trigger, 0.0f},
                                 {"Speed", AnimatorParameterType::Float, 0.0f}};
        engine::AnimatorLayer layer;
        layer.name = "Base";
        layer.defaultState = "Idle";
        // "Dead" has no clip, so the tests also cover a state that poses nothing.
        layer.states = {{"Idle", &idle, 1.0f}, {"Eaten", &eaten, 1.0f}, {"Dead", nullptr, 1.0f}};
        // The last two values of a row say whether the transition waits for an exit time, and
        // which. Only the way out of "Dead" does; it has no condition, so time alone ends that
        // state.
        layer.transitions = {
            {"Idle", "Eaten", {{"IsEating", AnimatorConditionMode::If, 0}}, false, 1.0f},
            {"Eaten", "Idle", {{"IsEating", AnimatorConditionMode::IfNot, 0}}, false, 1.0f},
            {"Any", "Dead", {{"Dead", AnimatorConditionMode::If, 0}}, false, 1.0f},
            {"Dead", "Idle", {}, true, 1.0f},
        };
        controller.layers.push_back(layer);

        root = &harness.Create("Ball");
        mouth = &harness.Create("Mouth", &root->transform());
        tear = &harness.Create("Tear", &root->transform());
        animator = root->AddComponent<Animator>();
        animator->controller = &controller;
        // Comes last, because it looks up the objects that the tracks name and resets the states;
        // the children and the controller have to be there already.
        animator->Rebind();
    }
    // The time scale is global and outlasts the fixture; a test that leaves it at 0 would freeze
    // the ones after it.
    ~AnimatorTest() override { engine::Time::SetTimeScale(1.0f); }

    int State() const { return animator->currentStateHash(0); }
    static int Hash(const char* name) { return Animator::StringToHash(name); }

    testkit::EngineHarness harness;
    AnimationClip idle;
    AnimationClip eaten;
    AnimatorController controller;
    GameObject* root = nullptr;
    GameObject* mouth = nullptr;
    GameObject* tear = nullptr;
    Animator* animator = nullptr;
};

// Follows the bool from Idle to Eaten and back, checking both the state and the pose it leaves on
// the children.
TEST_F(AnimatorTest, ParametersByHashDriveTheStates) {
    ASSERT_TRUE(animator->hasController());
    ASSERT_EQ(animator->parameters().size(), 3u);
    EXPECT_EQ(animator->parameters()[0].nameHash, Hash("IsEating"));
    EXPECT_EQ(animator->parameters()[1].type, AnimatorParameterType::Trigger);
    EXPECT_EQ(State(), Hash("Idle"));
    EXPECT_TRUE(animator->HasState(0, Hash("Eaten")));
    // An unknown state and a layer out of range both answer false.
    EXPECT_FALSE(animator->HasState(0, Hash("Sleep")));
    EXPECT_FALSE(animator->HasState(1, Hash("Eaten")));

    animator->SetBool("IsEating", true);
    EXPECT_TRUE(animator->GetBool("IsEating"));
    // The mouth rises 2 over 2 s, so it is near 1 after one second. The tolerance of 0.05 is three
    // frames of movement at 1/60 s, which leaves room for the frame that takes the transition.
    harness.StepSeconds(1.0);
    EXPECT_EQ(State(), Hash("Eaten"));
    EXPECT_NEAR(mouth->transform().localPosition().y, 1.0f, 0.05f);
    // Ten frames more make about 1.17 s, past the key at 1 s that hides the tear.
    harness.Step(10);
    EXPECT_FALSE(tear->activeSelf());
    animator->SetBool("IsEating", false);
    harness.Step(1);
    EXPECT_EQ(State(), Hash("Idle"));
    // Idle's single key puts the mouth back on the very frame that changes the state.
    EXPECT_FLOAT_EQ(mouth->transform().localPosition().y, 0.0f);

    // Setting a name the controller lacks, or a bool as a trigger, changes nothing.
    animator->SetBool("Missing", true);
    animator->SetTrigger("IsEating");
    // The bool was last set to false, so true here would mean that SetTrigger had written to it.
    EXPECT_FALSE(animator->GetBool("IsEating"));
}

// Checks that a trigger is cleared by the transition it fires, not by time, and that it can be
// withdrawn before an update sees it.
TEST_F(AnimatorTest, TriggersAreUsedOnceByTheTransitionThatTakesThem) {
    animator->SetTrigger("Dead");
    EXPECT_TRUE(animator->IsTriggerSet(Hash("Dead")));
    harness.Step(1);
    EXPECT_EQ(State(), Hash("Dead"));
    // The Any transition would fire again after the return to Idle if the trigger were still set.
    EXPECT_FALSE(animator->IsTriggerSet(Hash("Dead")));
    // Dead leaves on its exit time; the used trigger does not bring it back.
    harness.StepSeconds(1.1);
    EXPECT_EQ(State(), Hash("Idle"));
    harness.Step(5);
    EXPECT_EQ(State(), Hash("Idle"));
    // A trigger set and reset before the next update is not taken.
    animator->SetTrigger("Dead");
    // Both calls come before the step, so the animator never sees the trigger set during an
    // update.
    animator->ResetTrigger(Hash("Dead"));
    harness.Step(1);
    EXPECT_EQ(State(), Hash("Idle"));
}

TEST_F(AnimatorTest, PlayAtANormalizedTimeAndPoseWithUpdateZero) {
    animator->SetBool("IsEating", true);  // keeps Eaten from going back to Idle
    // 0.75 of the 2 s clip is 1.5 s, where the mouth stands at 1.5.
    animator->Play("Eaten", 0, 0.75f);
    // A zero step moves no time but still applies the pose, so the values can be compared exactly.
    animator->Update(0.0f);
    EXPECT_EQ(State(), Hash("Eaten"));
    EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.75f);
    EXPECT_FLOAT_EQ(mouth->transform().localPosition().y, 1.5f);
    // Layer -1 leaves the choice of layer to the animator. The start also brings back the tear,
    // which the pose at 1.5 s had hidden.
    animator->Play(Hash("Eaten"), -1, 0.0f);
    animator->Update(0.0f);
    EXPECT_FLOAT_EQ(mouth->transform().localPosition().y, 0.0f);
    EXPECT_TRUE(tear->activeSelf());
    animator->Play("Nowhere", 0, 0.5f);
    animator->Play("Eaten", 3, 0.5f);
    // Neither the unknown state nor layer 3 was accepted: one that had been would show 0.5 here.
    EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.0f);
}

TEST_F(AnimatorTest, UnscaledModeRunsWhileThePauseHoldsTheRest) {
    animator->SetBool("IsEating", true);
    // One frame at normal speed enters Eaten before the pause; the movement it may add, about
    // 0.017, stays below the 0.05 checked next.
    harness.Step(1);
    engine::Time::SetTimeScale(0.0f);
    harness.StepSeconds(0.5);
    EXPECT_LT(mouth->transform().localPosition().y, 0.05f);
    // Switched while the time scale is still 0, so the half second that follows counts in real
    // time and lifts the mouth by about 0.5.
    animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    harness.StepSeconds(0.5);
    EXPECT_NEAR(mouth->transform().localPosition().y, 0.5f, 0.05f);
}

TEST_F(AnimatorTest, RebindStartsOverAndFindsNewObjects) {
    animator->SetBool("IsEating", true);
    harness.Step(30);
    // Taking the old mouth out of the ball leaves only the new one for the track's name to match.
    mouth->transform().SetParent(nullptr);
    GameObject& newMouth = harness.Create("Mouth", &root->transform());
    animator->Rebind();
    // Rebind goes back to the default state and also clears the bool, which is why it is set again
    // below.
    EXPECT_EQ(State(), Hash("Idle"));
    EXPECT_FALSE(animator->GetBool("IsEating"));
    animator->SetBool("IsEating", true);
    harness.StepSeconds(1.0);
    EXPECT_NEAR(newMouth.transform().localPosition().y, 1.0f, 0.05f);

    // Without a controller nothing is there and nothing happens.
    animator->controller = nullptr;
    EXPECT_FALSE(animator->hasController());
    EXPECT_TRUE(animator->parameters().empty());
    EXPECT_FALSE(animator->HasState(0, Hash("Idle")));
    // No expectation follows: the test passes if the call and the two frames run through without a
    // controller.
    animator->Play("Idle");
    harness.Step(2);
}

TEST(AnimationCurveCodecTest, ReadsKeysInEachFormAndReportsBadOnes) {
    using Codec = engine::FieldCodec<engine::AnimationCurve>;
    RecordingReader reader;
    engine::AnimationCurve curve;
    // The three forms are time and value, the same with both slopes, and an object with names. The
    // keys are given out of order, so the checks below also show that reading sorts them.
    Codec::Read(curve,
                nlohmann::json::parse(R"([[1, 2], [0, 0, 0, 4], {"time": 0.5, "value": 1}])"),
                reader, "/ease");
    EXPECT_TRUE(reader.errors.empty());
    ASSERT_EQ(curve.length(), 3);
    // The key at time 0 was second in the text and comes first here; its fourth number is the
    // slope going out.
    EXPECT_FLOAT_EQ(curve.keys()[0].outTangent, 4.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
    // Writing uses the sorted order and leaves out slopes that are zero, whichever form the key
    // was read from.
    EXPECT_EQ(Codec::Write(curve), nlohmann::json::parse(R"([[0, 0, 0, 4], [0.5, 1], [1, 2]])"));

    // In turn: not a list, a key without a value, an object without a value, and an object with an
    // unknown name.
    const char* bad[] = {R"(3)", R"([[1]])", R"([{"time": 1}])",
                         R"([{"time": 1, "value": 2, "slope": 0}])"};
    for (const char* text : bad) {
        RecordingReader r;
        engine::AnimationCurve kept = curve;
        Codec::Read(kept, nlohmann::json::parse(text), r, "/ease");
        EXPECT_FALSE(r.errors.empty()) << text;
        // A failed read leaves the curve as it was, not half filled.
        EXPECT_EQ(kept, curve) << text;
    }
}

}  // namespace
