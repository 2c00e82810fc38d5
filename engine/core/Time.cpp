/*
 * Advances the game clocks and divides scaled time into fixed steps. BeginFrame adds the scaled
 * delta to time_ and to the accumulator, and TakeFixedSteps then spends the accumulator in whole
 * steps. Between BeginFixedStep and EndFixedStep, deltaTime() reads the fixed step.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

double Time::time_ = 0;
double Time::unscaledTime_ = 0;
double Time::fixedTime_ = 0;
double Time::accumulator_ = 0;
float Time::deltaTime_ = 0;
float Time::unscaledDeltaTime_ = 0;
float Time::fixedDeltaTime_ = 0.02f;
float Time::timeScale_ = 1;
std::int64_t Time::frameCount_ = 0;
int Time::maxFixedSteps_ = 5;
bool Time::inFixedStep_ = false;

void Time::SetFixedDeltaTime(float seconds) {
    // The positive floor matters to TakeFixedSteps, where a step of 0 would never drain the
    // accumulator.
    fixedDeltaTime_ = std::max(seconds, 0.0001f);
}

void Time::SetTimeScale(float scale) {
    timeScale_ = std::max(scale, 0.0f);
}

void Time::SetMaximumFixedStepsPerFrame(int steps) {
    maxFixedSteps_ = std::max(steps, 1);
}

void Time::BeginFrame(double unscaledDelta) {
    unscaledDelta = std::max(unscaledDelta, 0.0);
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(unscaledDelta);
    unscaledTime_ += unscaledDelta;
    const double scaled = unscaledDelta * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    accumulator_ += scaled;
}

int Time::TakeFixedSteps() {
    // A tolerance keeps 50 steps a second from losing one to rounding of 1/60 sums.
    const double step = fixedDeltaTime_;
    int steps = 0;
    // With a step of 0.02, a 0.05 second frame gives 2 steps and leaves about 0.01 for the next
    // frame.
    while (accumulator_ + 1e-9 >= step && steps < maxFixedSteps_) {
        accumulator_ -= step;
        ++steps;
    }
    // At the cap the backlog is dropped: a 0.5 second frame runs 5 steps and forgets the remaining
    // 0.4.
    if (steps == maxFixedSteps_ && accumulator_ >= step) accumulator_ = 0;
    // The tolerance can leave the accumulator slightly below zero.
    accumulator_ = std::max(accumulator_, 0.0);
    return steps;
}

void Time::BeginFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += fixedDeltaTime_;
}

void Time::EndFixedStep() {
    inFixedStep_ = false;
}

void Time::Reset() {
    time_ = unscaledTime_ = fixedTime_ = accumulator_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    fixedDeltaTime_ = 0.02f;
    timeScale_ = 1;
    frameCount_ = 0;
    maxFixedSteps_ = 5;
    inFixedStep_ = false;
}

}  // namespace engine
