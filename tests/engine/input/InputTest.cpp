/*
 * Checks how raw input events become the per-frame state that components poll. Events are injected
 * through Input, or pushed to SDL and translated by an EventPump module, and they become visible
 * only when the harness steps a frame. The tests then read touches, buttons and application flags,
 * paying special attention to several events falling into one frame. The SDL tests build on the
 * same fixture and are skipped where SDL's events cannot be initialised.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Platform.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

// What the input looks like to a component, one line per frame.
struct FrameView {
    int touches = 0;
    // This and the fields below keep their defaults when touches is 0, so check the count before
    // trusting a phase of Began.
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    Vector2 delta;
};

// Describes the first touch only, and reads it only if there is one, so that it can also be called
// on frames without touches.
FrameView Look() {
    FrameView v;
    v.touches = Input::touchCount();
    if (v.touches > 0) {
        const Touch t = Input::GetTouch(0);
        v.phase = t.phase;
        v.position = t.position;
        v.delta = t.deltaPosition;
    }
    return v;
}

class InputTest : public ::testing::Test {
protected:
    testkit::EngineHarness harness;
    void SetUp() override {
        harness.EmptyScene();
        Engine::AddModule(std::make_unique<InputModule>());
    }
};

TEST_F(InputTest, ATouchBeginsThenMovesOrStaysThenEndsAndVanishes) {
    // The finger id is 3 while the touch is read at index 0: the index is a place in the current
    // list, not the id.
    Input::InjectTouch(3, TouchPhase::Began, {100, 200});
    harness.Step();
    FrameView v = Look();
    ASSERT_EQ(v.touches, 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(v.phase, TouchPhase::Began);
    EXPECT_EQ(v.position, Vector2(100, 200));

    harness.Step();
    EXPECT_EQ(Look().phase, TouchPhase::Stationary) << "no event: the finger rests";

    Input::InjectTouch(3, TouchPhase::Moved, {110, 190});
    Input::InjectTouch(3, TouchPhase::Moved, {130, 180});
    harness.Step();
    v = Look();
    EXPECT_EQ(v.phase, TouchPhase::Moved);
    EXPECT_EQ(v.position, Vector2(130, 180));
    // The delta spans the whole frame, from (100, 200) to (130, 180), and not just the last move
    // of (20, -10).
    EXPECT_EQ(v.delta, Vector2(30, -20)) << "moves of one frame add up";

    harness.Step();
    v = Look();
    EXPECT_EQ(v.phase, TouchPhase::Stationary);
    EXPECT_EQ(v.delta, Vector2(0, 0));

    Input::InjectTouch(3, TouchPhase::Ended, {130, 180});
    harness.Step();
    // The ended touch still counts for this one frame, which is what lets a component see the
    // phase at all.
    EXPECT_EQ(Look().touches, 1);
    EXPECT_EQ(Look().phase, TouchPhase::Ended);
    harness.Step();
    EXPECT_EQ(Look().touches, 0) << "an ended touch is gone the frame after";
}

TEST_F(InputTest, ATapWithinOneFrameStillShowsBeganThenEnded) {
    Input::InjectTouch(0, TouchPhase::Began, {5, 5});
    // Both events are queued before the same step. The end is held back to the next frame, since a
    // touch can show only one phase per frame.
    Input::InjectTouch(0, TouchPhase::Ended, {5, 5});
    harness.Step();
    EXPECT_EQ(Look().phase, TouchPhase::Began);
    harness.Step();
    EXPECT_EQ(Look().phase, TouchPhase::Ended);
    harness.Step();
    EXPECT_EQ(Look().touches, 0);
}

TEST_F(InputTest, MouseDownAndUpLastOneFrameEach) {
    struct Frame {
        bool held, down, up;
    };
    std::vector<Frame> seen;
    // Has to run after each step, because the down and up flags last for a single frame.
    auto record = [&] {
        seen.push_back(
            {Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0)});
    };
    Input::InjectMousePosition({270, 400});
    Input::InjectMouseButton(0, true);
    harness.Step();
    record();
    harness.Step();
    record();
    Input::InjectMouseButton(0, false);
    harness.Step();
    record();
    harness.Step();
    record();
    // A click within one frame: down this frame, up the next.
    Input::InjectMouseButton(0, true);
    // Queued in the same frame as the press, so the release waits a frame. Otherwise a component
    // polling once a frame could miss the click.
    Input::InjectMouseButton(0, false);
    harness.Step();
    record();
    harness.Step();
    record();

    // The first four entries are press, hold, release and idle, the last two the quick click. On a
    // release frame held is already false while up is true.
    const std::vector<Frame> expected = {
        {true, true, false},   {true, false, false}, {false, false, true},
        {false, false, false}, {true, true, false},  {false, false, true},
    };
    // The loop below indexes both lists by the same counter, so their sizes must agree before it
    // runs.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].held, expected[i].held) << "frame " << i;
        EXPECT_EQ(seen[i].down, expected[i].down) << "frame " << i;
        EXPECT_EQ(seen[i].up, expected[i].up) << "frame " << i;
    }
    // The position stays where it was injected through all the button events, with z at 0.
    EXPECT_EQ(Input::mousePosition(), Vector3(270, 400, 0));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, EventsInjectedBetweenFramesAreNotSeenBeforeTheNextFrame) {
    harness.Step();
    Input::InjectMouseButton(0, true);
    // Polling between steps still shows the old frame, so components see one unchanging state
    // until the next step.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    harness.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

// Pushes SDL events and lets the pump translate them.
class EventPumpTest : public InputTest {
protected:
    // The base set-up comes first, so the input module is there before the pump. Skipping returns
    // from here, and GoogleTest then leaves out the test body.
    void SetUp() override {
        InputTest::SetUp();
        std::string error;
        if (!Platform::InitEvents(error)) GTEST_SKIP() << error;
        // SDL's queue is shared by the whole process, so events left by initialisation or by an
        // earlier test are dropped before the pump can see them.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Engine::AddModule(std::make_unique<EventPump>());
    }
    // The which value names the source device: SDL_TOUCH_MOUSEID marks a mouse event that SDL made
    // from a touch. SDL_PushEvent copies the event, so a local one will do.
    static void PushButton(Uint32 which, Uint8 button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Finger coordinates are fractions of the screen from 0 to 1, unlike the pixels of a mouse
    // event.
    static void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(EventPumpTest, MouseEventsSynthesisedFromTouchesAreIgnored) {
    // A real touch: SDL sends the finger and a mouse press copied from it.
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    // The same point in window pixels, 0.5 * 540 and 0.25 * 960 from the top. Measured from the
    // bottom, the touch lands at 960 - 240 = 720.
    PushButton(SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, true, 270, 240);
    harness.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    // Normalised y runs down; pixels run up from the bottom of the 540 x 960 screen.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(270, 720));
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the copied press must not count as a click";

    // A real mouse press goes through.
    PushButton(0, SDL_BUTTON_LEFT, true, 10, 20);
    harness.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(EventPumpTest, QuitAndFocusReachTheApplication) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    harness.Step();
    EXPECT_FALSE(Application::isFocused());
    // The event can be changed and pushed again because the queue holds its own copy of the first
    // one.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Focus and quit arrive in the same step and both must take effect. The quit only sets a flag,
    // and the exit code stays 0.
    harness.Step();
    EXPECT_TRUE(Application::isFocused());
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 0);
}

}  // namespace
