#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The frame loop of a windowed run: real-clock frames until Application::Quit, each followed by
// a buffer swap; the swap interval follows Application::vSyncCount(), a positive
// Application::targetFrameRate() caps the rate by sleeping out the rest of each frame, and
// frames stop while the window is unfocused unless Application::runInBackground() (events are
// still read). In the browser the same frames run from the page's animation-frame callback
// (the browser paces them to the display), one per callback.
class WindowLoop {
public:
    // What runs once the loop has ended: given the loop's exit code, returns the program's.
    using Finish = std::function<int(int)>;

    // Runs until a quit is requested, or until maxFrames frames ran when it is positive, then
    // returns finish(code) where code is Application::exitCode() (0 when the frame limit ended
    // the run); a null finish returns code. Needs Platform's window and the engine's modules set
    // up (EventPump among them). In the browser it returns at once to hand control back to the
    // page; finish then runs after the last frame and the program exits with what it returns.
    static int Run(std::int64_t maxFrames = -1, Finish finish = nullptr);
    // Seconds of game time each frame advances instead of the real time it took; 0 (the
    // default) for real time. A recorded session keeps the headless clock so that it replays.
    static void SetFixedDelta(double seconds);
};

}  // namespace engine
