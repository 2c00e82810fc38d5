#include "engine/platform/WindowLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Platform.h"

namespace engine {

int WindowLoop::Run(std::int64_t maxFrames) {
    using Clock = std::chrono::steady_clock;
    // A frame after a stall (a debugger, a dragged window) counts as at most this long.
    constexpr double kLongestFrame = 0.25;
    int swapInterval = Application::vSyncCount();
    Platform::SetSwapInterval(swapInterval);
    Clock::time_point last = Clock::now();
    std::int64_t frames = 0;
    while (!Application::quitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        if (!Application::isFocused() && !Application::runInBackground()) {
            EventPump::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The pause does not count as game time.
            last = Clock::now();
            continue;
        }
        if (Application::vSyncCount() != swapInterval) {
            swapInterval = Application::vSyncCount();
            Platform::SetSwapInterval(swapInterval);
        }
        const Clock::time_point start = Clock::now();
        const double delta = std::chrono::duration<double>(start - last).count();
        last = start;
        Engine::Frame(std::min(delta, kLongestFrame));
        Platform::SwapBuffers();
        ++frames;
        const int target = Application::targetFrameRate();
        // Pacing even with vsync on: a virtual display or a compositor may not block the swap.
        if (target > 0) {
            const auto frame = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / target));
            std::this_thread::sleep_until(start + frame);
        }
    }
    return Application::quitRequested() ? Application::exitCode() : 0;
}

}  // namespace engine
