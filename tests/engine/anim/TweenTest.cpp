// Tweens as a player of a face would see them: eases against their formulas, loops, yoyo and
// incremental runs, relative and from, the delay, unscaled time while the game is paused, and
// the part put back when its object is hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/anim/TweenPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "testing/EngineHarness.h"

using engine::Ease;
using engine::EaseType;
using engine::GameObject;
using engine::Tween;
using engine::TweenKind;
using engine::TweenLoop;
using engine::TweenPlayer;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(EaseTest, NamedEasesFollowTheirFormulas) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        float (*formula)(float);
    };
    const Case cases[] = {
        {"Linear", [](float t) { return t; }},
        {"InSine", [](float t) { return 1.0f - std::cos(t * kPi / 2.0f); }},
        {"OutSine", [](float t) { return std::sin(t * kPi / 2.0f); }},
        {"InOutSine", [](float t) { return (1.0f - std::cos(t * kPi)) / 2.0f; }},
        {"InQuad", [](float t) { return t * t; }},
        {"OutQuad", [](float t) { return t * (2.0f - t); }},
        {"InOutQuad",
         [](float t) {
             // The second half mirrors the first: at 0.6 it gives 1 - 0.8 * 0.8 / 2 = 0.68, and
             // both halves meet at 0.5.
             return t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) / 2.0f;
         }},
    };
    for (const Case& c : cases) {
        for (const float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f}) {
            EXPECT_NEAR(Ease::Evaluate(c.name, t, nullptr), c.formula(t), 1e-5f)
                << c.name << " at " << t;
        }
        // The ends are held to a tighter tolerance than the samples between them.
        EXPECT_NEAR(Ease::Evaluate(c.name, 0.0f, nullptr), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(Ease::Evaluate(c.name, 1.0f, nullptr), 1.0f, 1e-6f) << c.name;
    }
    // A name outside the table plays the custom curve, or linearly without one.
    const engine::AnimationCurve curve({{0.0f, 0.0f}, {1.0f, 2.0f}});
    const engine::AnimationCurve empty;
    EXPECT_FLOAT_EQ(Ease::Evaluate("OutBounce", 0.3f, nullptr), 0.3f);
    // An empty curve counts as none: the result is the linear 0.3, not the 0 that an empty curve
    // evaluates to.
    EXPECT_FLOAT_EQ(Ease::Evaluate("OutBounce", 0.3f, &empty), 0.3f);
    // The curve's value is passed on unclamped, so a custom ease may go beyond 1.
    EXPECT_FLOAT_EQ(Ease::Evaluate("Custom", 1.0f, &curve), 2.0f);
    // A known ease ignores the curve it is given: 0.5 squared is 0.25.
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::InQuad, 0.5f, &curve), 0.25f);
}

TEST(AnimationCurveTest, HermiteThroughKeysAndHeldOutside) {
    // The arguments are start time, start value, end time and end value, so the line runs from 1
    // at time 0 to 3 at time 2.
    const engine::AnimationCurve linear = engine::AnimationCurve::Linear(0.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(5.0f), 3.0f);
    const engine::AnimationCurve smooth = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // With t = 0.25 that is 0.1875 - 0.03125.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3t^2 - 2t^3
    // Keys given out of order are sorted; a key's slopes shape both of its segments.
    const engine::AnimationCurve peak({{1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(peak.Evaluate(0.5f), 1.0f);
    // The peak is flat at its top and its neighbours mirror each other, so points equally far from
    // it must match.
    EXPECT_FLOAT_EQ(peak.Evaluate(0.25f), peak.Evaluate(0.75f));
    EXPECT_FLOAT_EQ(engine::AnimationCurve().Evaluate(0.5f), 0.0f);
}

// Gives each test an empty scene and a clock counted in absolute seconds. Make builds a part with
// its tween already started, RunTo moves on to a given time, and a test that starts several parts
// in turn sets elapsed_ back to 0 for each.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() { harness.EmptyScene("Tween"); }
    ~TweenTest() override { engine::Time::SetTimeScale(1.0f); }

    // A part at local position (0, 0, 0), scale 1, with a tween of kind and its player.
    struct Part {
        GameObject* go = nullptr;
        Tween* tween = nullptr;
        TweenPlayer* player = nullptr;
    };
    // The setup is a plain function pointer, so a lambda passed to it cannot capture; tests that
    // need outside data hand it over in a static.
    Part Make(TweenKind kind, void (*setup)(Tween&) = nullptr) {
        Part p;
        p.go = &harness.Create("Part");
        p.tween = p.go->AddComponent<Tween>();
        p.tween->animationType = kind;
        // Runs before the player is initialised, because Initialize already puts the part at its
        // first value.
        if (setup != nullptr) setup(*p.tween);
        p.player = p.go->AddComponent<TweenPlayer>();
        p.player->Initialize(p.tween);
        return p;
    }
    // Runs the clock to t seconds after the run started (frames of 1/60 s from now).
    void RunTo(double seconds) {
        // Steps only the difference, so the times in a test must not go down: RunTo(0.25) and then
        // RunTo(0.5) run 0.25 s each.
        harness.StepSeconds(seconds - elapsed_);
        elapsed_ = seconds;
    }

    testkit::EngineHarness harness;
    double elapsed_ = 0.0;
};

// One way takes 0.5 s, so a full cycle takes 1 s. The checks cover the way out, the turn, the way
// back and a much later cycle.
TEST_F(TweenTest, YoyoScaleLoopsForeverAndSnapsBackWhenHidden) {
    Part p = Make(TweenKind::Scale, [](Tween& t) {
        t.endVector = Vector3(1.2f, 1.2f, 1.2f);
        t.duration = 0.5f;
        t.loopCount = -1;
        t.loopType = TweenLoop::Yoyo;
        t.easeType = EaseType::InOutSine;
    });
    ASSERT_TRUE(p.player->ready());
    RunTo(0.25);
    // Half of the way out; InOutSine is exactly 0.5 there, which gives 1.1.
    EXPECT_NEAR(p.go->transform().localScale().x, 1.1f, 0.01f);
    RunTo(0.5);
    EXPECT_NEAR(p.go->transform().localScale().x, 1.2f, 0.01f);
    RunTo(1.0);
    EXPECT_NEAR(p.go->transform().localScale().x, 1.0f, 0.01f);
    // Twenty loops, or ten full cycles, are over by 10 s, so this is again halfway out.
    RunTo(10.25);
    EXPECT_NEAR(p.go->transform().localScale().x, 1.1f, 0.01f);
    EXPECT_TRUE(p.player->running());
    p.go->SetActive(false);
    // Hiding puts back the scale from before the tween, although it was at 1.1.
    EXPECT_FLOAT_EQ(p.go->transform().localScale().x, 1.0f);
    EXPECT_FALSE(p.player->running());
}

// Finite runs end exactly on their last value (the first one for an even yoyo) and complete
// once; incremental loops add up.
TEST_F(TweenTest, FiniteLoopsEndOnTheirLastValue) {
    struct Case {
        const char* what;
        int loops;
        TweenLoop loopType;
        bool relative;
        double at;        // seconds after the start
        float expectedY;  // the part's local y then
    };
    // Each loop lasts 1 s. At 1.5 s a yoyo is halfway through its second loop, on the way back, at
    // 0.5. Restart at 1.25 s is a quarter into its second loop, at 0.25. Incremental at 1.5 s has
    // 1 from the first loop plus 0.5 from the second.
    const Case cases[] = {
        {"yoyo of 3, halfway back", 3, TweenLoop::Yoyo, false, 1.5, 0.5f},
        {"yoyo of 3, done", 3, TweenLoop::Yoyo, false, 3.2, 1.0f},
        {"yoyo of 2 ends where it began", 2, TweenLoop::Yoyo, false, 2.5, 0.0f},
        {"restart of 2, second loop", 2, TweenLoop::Restart, false, 1.25, 0.25f},
        {"incremental by 1, 3 loops", 3, TweenLoop::Incremental, true, 3.5, 3.0f},
        {"incremental, inside loop 2", 3, TweenLoop::Incremental, true, 1.5, 1.5f},
    };
    for (const Case& c : cases) {
        elapsed_ = 0.0;
        // Static, so that the setup lambda can read it without a capture. It is assigned
        // separately because a static's initialiser runs only in the first round.
        static Case current;
        current = c;
        Part p = Make(TweenKind::LocalMove, [](Tween& t) {
            t.endVector = Vector3(0.0f, 1.0f, 0.0f);
            t.duration = 1.0f;
            t.loopCount = current.loops;
            t.loopType = current.loopType;
            t.relative = current.relative;
        });
        int completed = 0;
        // Added after Make has started the tween, which is early enough because no frame has run
        // yet.
        p.tween->onComplete.AddListener([&] { ++completed; });
        RunTo(c.at);
        EXPECT_NEAR(p.go->transform().localPosition().y, c.expectedY, 0.02f) << c.what;
        // With loops of 1 s the run is over after as many seconds as it has loops; the times in
        // the table keep clear of that edge.
        const bool done = c.at > c.loops;
        EXPECT_EQ(completed, done ? 1 : 0) << c.what;
        // Completes once, however long it is left afterwards.
        RunTo(c.loops + 2.0);
        EXPECT_EQ(completed, 1) << c.what;
        // Hides the finished part before the next case adds its own to the same scene.
        p.go->SetActive(false);
    }
}

// Checks the first and the last value for each way of giving the end, and that hiding puts the
// part back every time.
TEST_F(TweenTest, RelativeFromAndEndTransform) {
    GameObject& end = harness.Create("End");
    end.transform().SetPosition(Vector3(4.0f, 0.0f, 0.0f));
    // Static for the same reason as elsewhere: the setup lambdas cannot capture. It is set on
    // every run, since the object belongs to this test's scene.
    static GameObject* endObject;
    endObject = &end;
    struct Case {
        const char* what;
        void (*setup)(Tween&);
        float startX;
        float endX;
    };
    const Case cases[] = {
        {"to the end vector", [](Tween& t) { t.endVector = Vector3(3, 0, 0); }, 1.0f, 3.0f},
        {"relative adds to the start",
         [](Tween& t) {
             t.endVector = Vector3(3, 0, 0);
             t.relative = true;
         },
         1.0f, 4.0f},
        {"from runs backwards",
         [](Tween& t) {
             t.endVector = Vector3(3, 0, 0);
             t.from = true;
         },
         3.0f, 1.0f},
        {"end transform",
         [](Tween& t) {
             t.endTransform = &endObject->transform();
             t.useEndTransform = true;
         },
         1.0f, 4.0f},
    };
    for (const Case& c : cases) {
        elapsed_ = 0.0;
        GameObject& part = harness.Create("Part");
        // Starting at 1 instead of 0 tells the modes apart: an end of 3 stops at 3 when absolute
        // and at 1 + 3 = 4 when relative.
        part.transform().SetPosition(Vector3(1.0f, 0.0f, 0.0f));
        auto* tween = part.AddComponent<Tween>();
        c.setup(*tween);
        auto* player = part.AddComponent<TweenPlayer>();
        player->Initialize(tween);
        // Read before any frame has run, so this is the value that Initialize itself applied.
        EXPECT_FLOAT_EQ(part.transform().position().x, c.startX) << c.what;
        // The duration is left at its default, which 1.2 s outlasts.
        RunTo(1.2);
        EXPECT_FLOAT_EQ(part.transform().position().x, c.endX) << c.what;
        part.SetActive(false);
        // The position from before the tween returns, whichever way it ran; for the from case this
        // is also where it ended.
        EXPECT_FLOAT_EQ(part.transform().position().x, 1.0f) << c.what;
    }
}

TEST_F(TweenTest, DelayHoldsTheFirstValueThenStartAndPlayFireTogether) {
    // Relative and from together: the end is 0 + 2, and the part runs from there down to its own
    // place at 0.
    Part p = Make(TweenKind::LocalMove, [](Tween& t) {
        t.endVector = Vector3(0.0f, 2.0f, 0.0f);
        t.relative = true;
        t.from = true;
        t.delay = 0.4f;
    });
    int starts = 0;
    int plays = 0;
    p.tween->onStart.AddListener([&] { ++starts; });
    p.tween->onPlay.AddListener([&] {
        // Checked inside the listener, because the counts afterwards could not tell which of the
        // two events came first.
        EXPECT_EQ(starts, 1);
        ++plays;
    });
    // From: the first value is the end value, at once and throughout the delay.
    EXPECT_FLOAT_EQ(p.go->transform().localPosition().y, 2.0f);
    // Just short of the 0.4 s delay, and the next time is just past it, so the start has to fall
    // between them.
    RunTo(0.38);
    EXPECT_FLOAT_EQ(p.go->transform().localPosition().y, 2.0f);
    EXPECT_EQ(starts, 0);
    RunTo(0.45);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(plays, 1);
    RunTo(3.0);
    // The start event belongs to the end of the delay and does not come again later in the run.
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(p.go->transform().localPosition().y, 0.0f);
}

// Both parts live through the same paused frames and differ only in ignoreTimeScale, so nothing
// else can explain the difference.
TEST_F(TweenTest, UnscaledTweensPlayWhileTheGameIsPaused) {
    Part scaled = Make(TweenKind::LocalMove, [](Tween& t) { t.endVector = Vector3(1, 0, 0); });
    Part unscaled = Make(TweenKind::LocalMove, [](Tween& t) {
        t.endVector = Vector3(1, 0, 0);
        t.ignoreTimeScale = true;
    });
    engine::Time::SetTimeScale(0.0f);
    RunTo(0.5);
    EXPECT_FLOAT_EQ(scaled.go->transform().localPosition().x, 0.0f);
    EXPECT_NEAR(unscaled.go->transform().localPosition().x, 0.5f, 0.02f);
}

// Hiding ends a run and showing begins a new one; the time spent hidden does not count.
TEST_F(TweenTest, ShowingAgainRestartsFromTheFirstFrame) {
    Part p = Make(TweenKind::LocalRotate, [](Tween& t) {
        t.endVector = Vector3(0.0f, 0.0f, 90.0f);
        t.duration = 2.0f;
    });
    RunTo(1.0);
    // Half of the 2 s for 90 degrees; the tolerance of 1 degree covers a frame, which turns it by
    // 0.75.
    EXPECT_NEAR(p.go->transform().localEulerAngles().z, 45.0f, 1.0f);
    p.go->SetActive(false);
    EXPECT_NEAR(p.go->transform().localEulerAngles().z, 0.0f, 1e-3f);
    // Half a second passes while the part is hidden.
    RunTo(1.5);
    p.go->SetActive(true);
    EXPECT_NEAR(p.go->transform().localEulerAngles().z, 0.0f, 1e-3f);
    RunTo(2.0);
    // Half a second after being shown again: a quarter of 90 degrees. Carrying on from where it
    // was hidden would give 67.5.
    EXPECT_NEAR(p.go->transform().localEulerAngles().z, 22.5f, 1.0f);
}

// A run without length must reach its end value instead of dividing by zero, and its four loops
// count as one completion.
TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstFrameAfterTheDelay) {
    Part p = Make(TweenKind::LocalMove, [](Tween& t) {
        t.endVector = Vector3(0, 5, 0);
        t.duration = 0.0f;
        t.loopCount = 4;
    });
    int completed = 0;
    p.tween->onComplete.AddListener([&] { ++completed; });
    harness.Step(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(p.go->transform().localPosition().y, 5.0f);
}

TEST_F(TweenTest, FadeAndColourOnASprite) {
    GameObject& go = harness.Create("Sprite");
    auto* sprite = go.AddComponent<engine::SpriteRenderer>();
    // The green of 0.5 is there to show that a fade changes alpha and leaves the other channels
    // alone.
    sprite->SetColor(engine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    auto* fade = go.AddComponent<Tween>();
    fade->animationType = TweenKind::Fade;
    fade->endFloat = 0.0f;
    auto* player = go.AddComponent<TweenPlayer>();
    player->Initialize(fade);
    RunTo(0.5);
    EXPECT_NEAR(sprite->color().a, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(sprite->color().g, 0.5f);
    RunTo(1.1);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.0f);
    go.SetActive(false);
    // The alpha from before the fade comes back, although the run had finished at 0.
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);
    // Changed while hidden and picked up when the object is shown: the fade now starts at 0 and
    // runs up to the sprite's own alpha.
    fade->from = true;
    go.SetActive(true);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.0f);
    // The clock stood at 1.1, so this gives the new run 1.1 s, enough to finish.
    RunTo(2.2);
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);

    // Nothing to colour, or a kind that is not played: the player stays inert.
    for (TweenKind kind : {TweenKind::Color, TweenKind::None}) {
        GameObject& bare = harness.Create("Bare");
        auto* t = bare.AddComponent<Tween>();
        t->animationType = kind;
        auto* inert = bare.AddComponent<TweenPlayer>();
        inert->Initialize(t);
        EXPECT_FALSE(inert->ready());
    }
}

TEST_F(TweenTest, ARecordThatIsOffIsRestoredAndNotPlayed) {
    using OffSetup = void (*)(Tween&);
    // Three separate switches, each of which alone has to keep the tween from playing.
    const OffSetup offs[] = {
        [](Tween& t) { t.valid = false; },
        [](Tween& t) { t.playAutomatically = false; },
        [](Tween& t) { t.SetEnabled(false); },
    };
    for (OffSetup off : offs) {
        elapsed_ = 0.0;
        Part p = Make(TweenKind::LocalMove, [](Tween& t) { t.endVector = Vector3(1, 0, 0); });
        // Make has already started the tween, so it is the Restart below that has to notice the
        // switch.
        off(*p.tween);
        p.player->Restart();
        RunTo(0.5);
        EXPECT_FALSE(p.player->running());
        // The part stays at its own position for the whole half second; a tween still playing
        // would be halfway to 1.
        EXPECT_FLOAT_EQ(p.go->transform().localPosition().x, 0.0f);
    }
}

}  // namespace
