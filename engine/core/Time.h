#pragma once

#include <cstdint>

namespace engine {

// Game time: scaled and unscaled clocks, the frame delta, the fixed step and the frame count.
// The engine advances it; inside FixedUpdate deltaTime reads the fixed step.
class Time {
public:
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeAsDouble() { return unscaledTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    // Unscaled seconds since start-up; on the fixed clock the sum of unscaled frame deltas.
    static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
    static double realtimeAsDouble() { return unscaledTime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime() { return static_cast<float>(fixedTime_); }
    static float timeScale() { return timeScale_; }
    // Negative values read as 0.
    static void SetTimeScale(float scale);
    static std::int64_t frameCount() { return frameCount_; }
    static bool inFixedTimeStep() { return inFixedStep_; }
    // Fixed steps run in one frame at most; the rest of a long frame is dropped.
    static int maximumFixedStepsPerFrame() { return maxFixedSteps_; }
    static void SetMaximumFixedStepsPerFrame(int steps);

    // Engine: starts a frame that lasted unscaledDelta seconds.
    static void BeginFrame(double unscaledDelta);
    // Engine: how many fixed steps this frame runs (consumes the accumulator).
    static int TakeFixedSteps();
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();

private:
    static double time_;
    static double unscaledTime_;
    static double fixedTime_;
    static double accumulator_;
    static float deltaTime_;
    static float unscaledDeltaTime_;
    static float fixedDeltaTime_;
    static float timeScale_;
    static std::int64_t frameCount_;
    static int maxFixedSteps_;
    static bool inFixedStep_;
};

}  // namespace engine
