/*
 * Checks when coroutine routines resume relative to frames, Update and LateUpdate, how their waits
 * treat the time scale, and what ends them. A test starts a routine on a behaviour, steps the
 * harness through some frames, then compares what the routine recorded, or the scheduler's count
 * of live routines, with what is expected. Frame expectations are relative to the count read just
 * before the start, so they do not depend on how many frames have already run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

// Counts the frames on which its routine resumed.
struct Ticker : Behaviour {
    std::vector<std::int64_t> frames;
    bool finished = false;

    // The body runs to its first co_await inside StartRoutine. Started on frame 10, Tick(3)
    // records 11, 12 and 13, and sets finished in the same resume as the last record.
    Routine Tick(int times) {
        for (int i = 0; i < times; ++i) {
            co_await NextFrame();
            frames.push_back(Time::frameCount());
        }
        finished = true;
    }
    Routine WaitScaled(float s) {
        co_await WaitSeconds(s);
        frames.push_back(Time::frameCount());
        finished = true;
    }
    Routine WaitReal(float s) {
        co_await WaitSecondsRealtime(s);
        frames.push_back(Time::frameCount());
        finished = true;
    }
    // The negative markers cannot be mistaken for frame counts, so one list shows both the outer
    // routine's progress and the inner one's resumes.
    Routine Outer() {
        frames.push_back(-1);
        co_await Tick(2);
        frames.push_back(-2);
    }
};

struct RoutineTest : ::testing::Test {
    testkit::EngineHarness harness;
    // Owned by its game object, so it must not be used once the component has been destroyed.
    Ticker* ticker = nullptr;
    void SetUp() override {
        harness.EmptyScene();
        ticker = harness.Create("t").AddComponent<Ticker>();
    }
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenResumesOncePerFrameAfterUpdate) {
    struct Order : Behaviour {
        std::vector<std::string> log;
        void Update() override { log.push_back("Update"); }
        void LateUpdate() override { log.push_back("LateUpdate"); }
        Routine Run() {
            log.push_back("first");
            co_await NextFrame();
            log.push_back("resumed");
        }
    };
    auto* o = harness.Create("o").AddComponent<Order>();
    // One frame passes first and its hooks are cleared from the log, so that what follows holds
    // only the order around the routine.
    harness.Step();
    o->log.clear();
    o->StartRoutine(o->Run());
    EXPECT_EQ(o->log, (std::vector<std::string>{"first"}));
    harness.Step();
    EXPECT_EQ(o->log, (std::vector<std::string>{"first", "Update", "resumed", "LateUpdate"}));
}

TEST_F(RoutineTest, NextFrameResumesOnEachFollowingFrame) {
    const std::int64_t start = Time::frameCount();
    ticker->StartRoutine(ticker->Tick(3));
    // Two frames more than the three waits need, so that a resume too many would show up as an
    // extra entry.
    harness.Step(5);
    EXPECT_EQ(ticker->frames, (std::vector<std::int64_t>{start + 1, start + 2, start + 3}));
    EXPECT_TRUE(ticker->finished);
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    const std::int64_t start = Time::frameCount();
    ticker->StartRoutine(ticker->Outer());
    harness.Step(3);
    // The marker -2 must come after both inner resumes. The list does not tell on which frame the
    // outer routine went on.
    EXPECT_EQ(ticker->frames, (std::vector<std::int64_t>{-1, start + 1, start + 2, -2}));
}

TEST_F(RoutineTest, WaitSecondsFollowsTheTimeScaleAndRealtimeDoesNot) {
    struct Case {
        bool realtime;
        float scale;
        int expectedFrames;  // frames of 1/60 s until it resumes
    };
    const Case cases[] = {
        {false, 1.0f, 60},
        {false, 0.5f, 120},  // half speed: twice the frames
        {true, 0.5f, 60},    // real time ignores the scale
        {true, 0.0f, 60},    // even when the game is frozen
    };
    for (const Case& c : cases) {
        ticker->frames.clear();
        ticker->finished = false;
        Time::SetTimeScale(c.scale);
        // Read anew for each case, since the frame count keeps running through the loop.
        const std::int64_t start = Time::frameCount();
        ticker->StartRoutine(c.realtime ? ticker->WaitReal(1.0f) : ticker->WaitScaled(1.0f));
        // Five spare frames leave room for the tolerance of one frame, and the size check then
        // also catches a second resume.
        harness.Step(c.expectedFrames + 5);
        ASSERT_EQ(ticker->frames.size(), 1u);
        EXPECT_NEAR(static_cast<double>(ticker->frames[0] - start), c.expectedFrames, 1)
            << "realtime " << c.realtime << " scale " << c.scale;
    }
    // The last case leaves the static time scale at 0, which would freeze scaled time for whatever
    // runs next.
    Time::SetTimeScale(1);
}

TEST_F(RoutineTest, EndsWithItsObjectsDeactivationAndItsComponentsDestructionNotWithDisabling) {
    ticker->StartRoutine(ticker->Tick(100));
    harness.Step(2);
    ticker->SetEnabled(false);
    harness.Step(2);
    // Two resumes while enabled and two while disabled make four.
    EXPECT_EQ(ticker->frames.size(), 4u) << "disabling does not stop a routine";

    ticker->gameObject().SetActive(false);
    harness.Step(2);
    ticker->gameObject().SetActive(true);
    harness.Step(2);
    EXPECT_EQ(ticker->frames.size(), 4u) << "deactivation stops it for good";
    EXPECT_EQ(RoutineScheduler::Count(), 0u);

    // The component is still disabled from above. A new routine is needed, because reactivating
    // the object did not revive the old one.
    ticker->SetEnabled(true);
    ticker->StartRoutine(ticker->Tick(100));
    harness.Step();
    EXPECT_EQ(RoutineScheduler::Count(), 1u);
    Destroy(ticker);
    harness.Step(2);
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
    Ticker* other = harness.Create("o").AddComponent<Ticker>();
    RoutineHandle h = ticker->StartRoutine(ticker->Tick(100));
    other->StartRoutine(other->Tick(100));
    harness.Step();
    ticker->StopRoutine(h);
    harness.Step(3);
    // The stopped routine keeps its single resume from before the stop, while the other has that
    // one and three more.
    EXPECT_EQ(ticker->frames.size(), 1u);
    EXPECT_EQ(other->frames.size(), 4u);
}

TEST_F(RoutineTest, AnInactiveObjectCannotStartARoutine) {
    ticker->gameObject().SetActive(false);
    // The handle tests false when the start is refused, and the count below shows that the
    // scheduler did not keep the routine.
    EXPECT_FALSE(ticker->StartRoutine(ticker->Tick(1)));
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndDestroyItsOwner) {
    struct SelfStopper : Behaviour {
        int after = 0;
        Routine Run() {
            co_await NextFrame();
            StopAllRoutines();
            // The owner goes while its own coroutine is still executing, so the body must not
            // touch any member after this call. The steps that follow check that the scheduler
            // copes with both the stop and the destruction coming from inside a resume.
            DestroyImmediate(&gameObject());
        }
    };
    auto* s = harness.Create("s").AddComponent<SelfStopper>();
    s->StartRoutine(s->Run());
    harness.Step(3);
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

}  // namespace
