#pragma once

#include <functional>
#include <string>

namespace engine {

// The running program: frame-rate target, vertical sync, background running, focus and quit.
class Application {
public:
    // -1 leaves the rate to the platform; the window loop sleeps to meet a positive target.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // 0 presents at once, 1 waits for every vertical blank.
    static int vSyncCount() { return vSyncCount_; }
    static void SetVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : count; }
    static bool runInBackground() { return runInBackground_; }
    static void SetRunInBackground(bool run) { runInBackground_ = run; }
    static bool isFocused() { return focused_; }
    static bool isHeadless() { return headless_; }

    // Asks the main loop to stop after this frame with the given exit code.
    static void Quit(int exitCode = 0);
    static bool quitRequested() { return quitRequested_; }
    static int exitCode() { return exitCode_; }

    // Engine: a focus change from the platform; runs OnApplicationFocus on active components.
    static void SetFocus(bool focused);
    static void SetHeadless(bool headless) { headless_ = headless; }

    enum class StartupPhase { BeforeFirstSceneLoad, AfterFirstSceneLoad };
    // Registers a function to run at a start-up phase of every engine run; registrations last
    // for the whole program (the game makes them once, at start).
    static void AddStartupHook(StartupPhase phase, std::function<void()> hook);
    static void RunStartupHooks(StartupPhase phase);

    static void Reset();

private:
    static int targetFrameRate_;
    static int vSyncCount_;
    static bool runInBackground_;
    static bool focused_;
    static bool headless_;
    static bool quitRequested_;
    static int exitCode_;
};

}  // namespace engine
