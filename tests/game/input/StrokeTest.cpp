// Dig strokes from the pointer: which finger or button digs, the two dead zones, what ends a
// stroke, the sand booster's radius and the outcome's stop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "tests/game/input/InputFixture.h"

using engine::TouchPhase;
using engine::Vector2;
using game::RecoverySession;

namespace inputtest {
namespace {

// Grid points of the sand (world x, y on the surface); the dig radius is 1 m, fully dug out to
// two thirds of it.
const Vector2 kA(-2.0f, -2.0f);
const Vector2 kB(0.0f, -2.0f);
const Vector2 kC(2.0f, 2.0f);

using StrokeTest = InputTest;

// Touches are told apart by their place in the touch list and not by finger: the finger with id 1
// digs only once it is the first touch left.
TEST_F(StrokeTest, ASecondFingerIsIgnoredUntilItBecomesTouchZeroAndStartsWithAHole) {
    Begin();
    TouchEvent(0, TouchPhase::Began, kA);
    harness.Step();
    EXPECT_TRUE(Dug(kA));

    // The second finger goes down while the first moves on: the first finger's trench goes on.
    const Vector2 second(2.0f, 1.0f);
    const Vector2 d(2.0f, -2.0f);
    TouchEvent(1, TouchPhase::Began, second);
    TouchEvent(0, TouchPhase::Moved, d);
    harness.Step();
    EXPECT_TRUE(Undug(second)) << "the second finger digs nothing";
    // The point is 1 m from D, beyond the two thirds of a metre that a single hole digs out fully,
    // so only a trench passing through it can clear it.
    EXPECT_TRUE(Dug({1.0f, -2.0f})) << "a trench from A to D, not a new hole at D";

    TouchEvent(0, TouchPhase::Ended, d);
    harness.Step();
    // The first step delivers the end of the first finger, which still counts as touch 0 in that
    // frame. Only the second step samples the finger that is left.
    harness.Step();
    EXPECT_TRUE(Dug(second)) << "the second finger, now touch 0, starts a stroke";
    // Halfway between D and the second finger, 1.5 m from each: out of reach of both holes, but on
    // the line a joining trench would follow.
    EXPECT_TRUE(Undug({2.0f, -0.5f})) << "the new stroke does not join the old one";

    const Vector2 e(0.0f, 1.0f);
    TouchEvent(1, TouchPhase::Moved, e);
    harness.Step();
    EXPECT_TRUE(Dug({1.0f, 1.0f})) << "and goes on as a trench";
}

TEST_F(StrokeTest, AHeldMouseIsIgnoredWhileTouchesExist) {
    Begin();
    const Vector2 mouse(-2.0f, 2.0f);
    MouseDown(mouse);
    ASSERT_TRUE(Dug(mouse));

    const Vector2 touch(2.0f, -2.0f);
    const Vector2 mouseMoved(-2.0f, -1.0f);
    // Only the position changes and the button stays held, so the next step offers a held mouse
    // and a new touch in the same frame.
    engine::Input::InjectMousePosition(Pixel(mouseMoved));
    TouchEvent(0, TouchPhase::Began, touch);
    harness.Step();
    EXPECT_TRUE(Dug(touch));
    EXPECT_TRUE(Undug(mouseMoved));
    // The origin is the midpoint between the mouse's hole at (-2, 2) and the touch at (2, -2), so
    // a stroke carried over from one pointer to the other would cut through it.
    EXPECT_TRUE(Undug({0.0f, 0.0f})) << "the touch starts its own stroke";

    const Vector2 touchMoved(2.0f, 0.0f);
    const Vector2 mouseAgain(-2.0f, 0.0f);
    engine::Input::InjectMousePosition(Pixel(mouseAgain));
    TouchEvent(0, TouchPhase::Moved, touchMoved);
    harness.Step();
    EXPECT_TRUE(Dug({2.0f, -1.0f}));
    EXPECT_TRUE(Undug(mouseAgain));

    // Once the touches are gone the held mouse digs again, from a new hole.
    TouchEvent(0, TouchPhase::Ended, touchMoved);
    harness.Step();
    // In the step that delivers the touch's end there is still a touch, so the mouse has to wait
    // one more frame.
    EXPECT_TRUE(Undug(mouseAgain));
    harness.Step();
    EXPECT_TRUE(Dug(mouseAgain));
    EXPECT_TRUE(Undug({0.0f, 0.0f})) << "no trench from the touch's last point";
}

struct StillCase {
    const char* what;
    float pixelsPerFrame;
    int frames;
    bool digs;
};

// GoogleTest finds this overload by the argument's namespace and prints the case by its text
// instead of its raw bytes.
void PrintTo(const StillCase& c, std::ostream* os) {
    *os << c.what;
}

class StrokeStillTest : public InputTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(StrokeStillTest, ScreenMovesUnderHalfAPixelFromTheLastDugPointDigNothing) {
    const StillCase& c = GetParam();
    Begin();
    const Vector2 start = Pixel(kA);
    MouseAtPixel(start, true);
    // Asking also clears the answer, so the check after the loop sees only digs made by the small
    // moves and not this first hole.
    ASSERT_TRUE(DugSinceLastAsked());
    const engine::Vector3 sprayAt = spray->transform().position();

    Vector2 at = start;
    for (int i = 0; i < c.frames; ++i) {
        // The offset adds up over the frames: two moves of 0.3 px end 0.6 px from the dug point
        // although neither is half a pixel long. Measuring from the previous sample instead would
        // never dig in that case.
        at.x += c.pixelsPerFrame;
        MouseAtPixel(at);
    }
    EXPECT_EQ(DugSinceLastAsked(), c.digs);
    if (!c.digs) {
        EXPECT_EQ(spray->transform().position(), sprayAt) << "the spray stays where it was";
        EXPECT_TRUE(spray->isPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeStillTest,
    ::testing::Values(StillCase{"held still for five frames", 0.0f, 5, false},
                      StillCase{"moved by 0.45 px", 0.45f, 1, false},
                      StillCase{"crept 0.3 px twice: 0.6 px from the dug point", 0.3f, 2, true},
                      StillCase{"moved by one pixel", 1.0f, 1, true}));

TEST_F(StrokeTest, MovesShorterThanMinDrawDistanceWaitAndTheNextDigJoinsFromTheLastDugPoint) {
    input->minDrawDistance = 1.0f;
    Begin();
    const Vector2 start(-2.0f, 0.0f);
    MouseDown(start);
    ASSERT_TRUE(DugSinceLastAsked());

    // 0.9 m away, off the line of the later trench.
    const Vector2 near(-1.5f, 0.75f);
    MouseTo(near);
    EXPECT_FALSE(DugSinceLastAsked());

    const Vector2 far(-0.5f, 0.0f);
    MouseTo(far);
    EXPECT_TRUE(DugSinceLastAsked());
    // Halfway along the 1.5 m from start to far, 0.75 m from either end, so neither round hole
    // clears it fully.
    EXPECT_TRUE(Dug({-1.25f, 0.0f})) << "a trench from the first point";
    // This check tells the two possible trenches apart: the point is 0.5 m from the skipped sample
    // but 1.25 m from the line between the first point and the last.
    EXPECT_TRUE(Undug({-1.5f, 1.25f})) << "not from the sample that was too near";
}

// Something that happens between two samples of a held pointer.
struct BreakCase {
    const char* what;
    std::function<void(InputTest&)> between;
    // True only for the uninterrupted case, which proves that a joined stroke does clear the point
    // between; without it the other cases could pass for the wrong reason.
    bool joins;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.what;
}

class StrokeBreakTest : public InputTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(StrokeBreakTest, TheNextSampleAfterTheStrokeEndsDigsAHoleInsteadOfJoining) {
    const BreakCase& c = GetParam();
    Begin();
    // A stroke along the top of the play area, then a sample 4 m straight below its end (and
    // below the interface band, which the same vertical runs through).
    MouseDown({-2.0f, 3.0f});
    MouseTo({0.0f, 3.0f});
    ASSERT_TRUE(Dug({-1.0f, 3.0f}));

    c.between(*this);
    const Vector2 next(0.0f, -1.0f);
    MouseTo(next);
    EXPECT_TRUE(Dug(next));
    // The midpoint of the 4 m gap, 2 m from either end, so no hole of 1 m radius touches it.
    const Vector2 between(0.0f, 1.0f);
    if (c.joins) {
        EXPECT_TRUE(Dug(between));
    } else {
        EXPECT_TRUE(Undug(between)) << "a round hole, not a trench into it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeBreakTest,
    ::testing::Values(BreakCase{"nothing: the stroke goes on", [](InputTest&) {}, true},
                      BreakCase{"the button is released and pressed again",
                                [](InputTest& test) {
                                    test.MouseUp();
                                    // Injected without a step of its own, so the new press is
                                    // first sampled at the next point. A frame in between would
                                    // start the new stroke at the old point, and the move would
                                    // then join from there.
                                    engine::Input::InjectMouseButton(0, true);
                                },
                                false},
                      BreakCase{"the pointer passes over the top band of the interface",
                                [](InputTest& test) {
                                    test.MouseAtPixel({test.Pixel({0.0f, 0.0f}).x, 950.0f});
                                },
                                false},
                      BreakCase{"the application loses focus and gets it back",
                                [](InputTest&) {
                                    // No frame runs between the two calls, so the stroke has to
                                    // end on the focus change itself and not on a sample taken
                                    // without focus.
                                    engine::Application::SetFocus(false);
                                    engine::Application::SetFocus(true);
                                },
                                false},
                      BreakCase{"the input is disabled for a frame",
                                [](InputTest& test) {
                                    test.input->SetEnabled(false);
                                    test.harness.Step();
                                    test.input->SetEnabled(true);
                                },
                                false},
                      BreakCase{"the input is initialised again",
                                [](InputTest& test) { test.input->Initlize(); }, false},
                      BreakCase{"the stroke is reset",
                                [](InputTest& test) { test.input->ResetFreeDrawStroke(); }, false},
                      BreakCase{"the level is rebuilt",
                                [](InputTest& test) { test.controller->LoadLevel(); }, false}));

struct BoosterCase {
    const char* what;
    // Seconds of booster left when the stroke starts; 0 for no power-up component at all.
    float boosterLeft;
    // The radius without the booster, in metres. Even the largest, 2 m, digs out fully only to
    // 1.33 m, short of the 1.75 m checked below, and three times the smallest would be just 0.75
    // m: the wide cases pass only if the booster replaces the radius.
    float radiusOfDeformation;
    bool wide;
};

void PrintTo(const BoosterCase& c, std::ostream* os) {
    *os << c.what;
}

class StrokeBoosterTest : public InputTest, public ::testing::WithParamInterface<BoosterCase> {};

TEST_P(StrokeBoosterTest, TheSandBoosterDigsWithRadiusThree) {
    const BoosterCase& c = GetParam();
    manager->radiusOfDeformation = c.radiusOfDeformation;
    Begin();
    if (c.boosterLeft != 0.0f) {
        auto* powerUps =
            controller->GetCurrentLevel()->gameObject().AddComponent<game::RecoveredPowerUps>();
        // An absolute point in scaled game time. A negative boosterLeft puts it in the past, which
        // gives a component whose booster has run out, unlike 0, which adds no component.
        powerUps->sandUntil = engine::Time::time() + c.boosterLeft;
    }
    const Vector2 start(-2.0f, 0.0f);
    MouseDown(start);
    // 1.75 m from the hole's centre and from the trench's line: inside two thirds of 3 m.
    EXPECT_EQ(Dug({-2.0f, 1.75f}), c.wide) << "the hole";
    MouseTo({1.0f, 0.0f});
    // The trench's end is about 2.02 m away, just outside the 2 m that a boosted hole digs out
    // fully, so the trench itself must be wide and not only its ends.
    EXPECT_EQ(Dug({0.0f, -1.75f}), c.wide) << "the trench";
    EXPECT_TRUE(Dug({0.0f, 0.0f}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeBoosterTest,
    ::testing::Values(BoosterCase{"no power-ups in the level", 0.0f, 1.0f, false},
                      BoosterCase{"the booster running", 5.0f, 1.0f, true},
                      BoosterCase{"the booster running over the smallest radius", 5.0f, 0.25f,
                                  true},
                      BoosterCase{"the booster running over the largest radius", 5.0f, 2.0f, true},
                      BoosterCase{"the booster's time is over", -1.0f, 1.0f, false}));

struct OutcomeCase {
    const char* what;
    std::function<void()> decide;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.what;
}

class StrokeOutcomeTest : public InputTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(StrokeOutcomeTest, AfterTheOutcomeNothingIsDug) {
    Begin();
    // With a target of one, a single EnemyEaten call is enough to complete the level in the second
    // case.
    ASSERT_EQ(RecoverySession::Target(), 1);
    MouseDown(kA);
    ASSERT_TRUE(DugSinceLastAsked());

    // The outcome falls while the button is held, so the moves after it belong to a stroke already
    // under way and not to a new press.
    GetParam().decide();
    MouseTo(kB);
    MouseTo(kC);
    EXPECT_FALSE(DugSinceLastAsked());
    EXPECT_TRUE(Undug(kC));
    // The origin lies on the straight line from kA to kC, where a trench from the last dug point
    // would run if only the sample at kB were dropped.
    EXPECT_TRUE(Undug({0.0f, 0.0f}));
    EXPECT_FALSE(spray->isEmitting()) << "the stroke ended";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeOutcomeTest,
    ::testing::Values(OutcomeCase{"the level failed", [] { RecoverySession::FailLevel(); }},
                      OutcomeCase{"the level complete", [] { RecoverySession::EnemyEaten(); }}));

TEST_F(StrokeTest, EveryDigMovesTheSprayThereAndReleasingStopsIt) {
    Begin();
    MouseDown(kA);
    EXPECT_TRUE(spray->gameObject().activeSelf());
    EXPECT_TRUE(spray->isEmitting());
    EXPECT_LT(engine::Vector3::Distance(spray->transform().position(), {kA.x, kA.y, 0.0f}), 1e-3f);
    MouseTo(kB);
    EXPECT_LT(engine::Vector3::Distance(spray->transform().position(), {kB.x, kB.y, 0.0f}), 1e-3f);
    // The sound's deadline is in unscaled time, whereas the booster's field of the same name is
    // compared with scaled time.
    EXPECT_GT(sound->sandUntil, engine::Time::unscaledTime()) << "the sand sound keeps going";

    MouseUp();
    EXPECT_FALSE(spray->isEmitting());
    EXPECT_GT(spray->particleCount(), 0) << "emitted particles live out their time";
}

TEST_F(StrokeTest, NothingIsReadBeforeTheFirstInitialisation) {
    // Cleared before Begin, so that starting the level does not initialise the input and the
    // Initlize call below is the first.
    manager->m_InputManager = nullptr;
    Begin();
    MouseDown(kA);
    EXPECT_FALSE(input->CanReadInput());
    EXPECT_TRUE(Undug(kA));
    input->Initlize();
    // The button is still down from the press that was ignored, so the first sample after
    // initialising digs without a new press.
    MouseTo(kB);
    EXPECT_TRUE(Dug(kB));
}

}  // namespace
}  // namespace inputtest
