#include "engine/platform/WindowLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// A frame after a stall (a debugger, a dragged window, a background tab) counts as at most this.
constexpr double kLongestFrame = 0.25;

double g_fixedDelta = 0.0;

struct LoopState {
    std::int64_t maxFrames = -1;
    std::int64_t frames = 0;
    int swapInterval = 0;
    Clock::time_point last;
    Clock::time_point frameStart;
    WindowLoop::Finish finish;
};

bool Running(const LoopState& s) {
    return !Application::quitRequested() && (s.maxFrames <= 0 || s.frames < s.maxFrames);
}

int ExitCode() {
    return Application::quitRequested() ? Application::exitCode() : 0;
}

// One pass of the loop: a frame and its swap, or only the events while paused. True when a frame
// ran.
bool Pass(LoopState& s) {
    if (!Application::isFocused() && !Application::runInBackground()) {
        EventPump::Pump();
        // The pause does not count as game time.
        s.last = Clock::now();
        return false;
    }
    if (Application::vSyncCount() != s.swapInterval) {
        s.swapInterval = Application::vSyncCount();
        Platform::SetSwapInterval(s.swapInterval);
    }
    s.frameStart = Clock::now();
    const double delta = std::chrono::duration<double>(s.frameStart - s.last).count();
    s.last = s.frameStart;
    Engine::Frame(g_fixedDelta > 0.0 ? g_fixedDelta : std::min(delta, kLongestFrame));
    Platform::SwapBuffers();
    ++s.frames;
    return true;
}

#ifdef __EMSCRIPTEN__

LoopState g_loop;

void BrowserFrame() {
    if (Running(g_loop) && Pass(g_loop) && g_loop.frames == 1) {
        // The page takes its loading screen down and notes the time to the first frame.
        EM_ASM({
            if (Module.burrowFirstFrame) Module.burrowFirstFrame();
        });
    }
    if (Running(g_loop)) return;
    emscripten_cancel_main_loop();
    WindowLoop::Finish finish = std::move(g_loop.finish);
    const int code = finish ? finish(ExitCode()) : ExitCode();
    // Lets the page see the outcome (Module.onExit) once the run is over.
    emscripten_force_exit(code);
}

#endif

}  // namespace

void WindowLoop::SetFixedDelta(double seconds) {
    g_fixedDelta = seconds > 0.0 ? seconds : 0.0;
}

int WindowLoop::Run(std::int64_t maxFrames, Finish finish) {
#ifdef __EMSCRIPTEN__
    g_loop = LoopState{};
    g_loop.maxFrames = maxFrames;
    g_loop.swapInterval = Application::vSyncCount();
    g_loop.last = Clock::now();
    g_loop.finish = std::move(finish);
    // Frames come from requestAnimationFrame; this returns to the page (the stack unwinds, so
    // nothing on it may be referenced from the loop).
    emscripten_set_main_loop(BrowserFrame, 0, 1);
    return 0;
#else
    LoopState s;
    s.maxFrames = maxFrames;
    s.swapInterval = Application::vSyncCount();
    Platform::SetSwapInterval(s.swapInterval);
    s.last = Clock::now();
    while (Running(s)) {
        if (!Pass(s)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            s.last = Clock::now();
            continue;
        }
        const int target = Application::targetFrameRate();
        // Pacing even with vsync on: a virtual display or a compositor may not block the swap.
        if (target > 0) {
            const auto frame = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / target));
            std::this_thread::sleep_until(s.frameStart + frame);
        }
    }
    const int code = ExitCode();
    return finish ? finish(code) : code;
#endif
}

}  // namespace engine
