#pragma once

#include <cstdint>

namespace engine {

// The frame loop of a windowed run: real-clock frames until Application::Quit, each followed by
// a buffer swap; the swap interval follows Application::vSyncCount(), a positive
// Application::targetFrameRate() caps the rate by sleeping out the rest of each frame, and
// frames stop while the window is unfocused unless Application::runInBackground() (events are
// still read).
class WindowLoop {
public:
    // Runs until a quit is requested, or until maxFrames frames ran when it is positive; returns
    // Application::exitCode() (0 when the frame limit ended the run). Needs Platform's window
    // and the engine's modules set up (EventPump among them).
    static int Run(std::int64_t maxFrames = -1);
};

}  // namespace engine
