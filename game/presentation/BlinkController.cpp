/*
 * Moves an object back and forth between two points as a small state machine. Restart puts it at
 * the configured end and begins a rest; Update counts the rest down, moves the object along the
 * eased path and enters the next rest or stops. The end positions are read anew on each moving
 * frame, so points that move are followed.
 */
#include "game/presentation/BlinkController.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

namespace {

constexpr float kMinSpeed = 0.01f;
constexpr float kMinDistance = 0.001f;

}  // namespace

void BlinkController::Awake() {
    // Must be taken before Restart moves the object, since PosA may return it for the rest of the
    // object's life.
    startFallback_ = transform().position();
    initialized_ = true;
}

engine::Vector3 BlinkController::PosA() const {
    const engine::Transform* a = pointA.get();
    return a != nullptr ? a->position() : startFallback_;
}

engine::Vector3 BlinkController::PosB() const {
    const engine::Transform* b = pointB.get();
    return b != nullptr ? b->position() : PosA();
}

void BlinkController::OnEnable() {
    // Before Awake the fallback position is not captured yet, and Restart could place the object
    // at the wrong spot.
    if (initialized_) Restart();
}

void BlinkController::Start() {
    Restart();
}

void BlinkController::Restart() {
    if (!pointB) {
        state_ = kStopped;
        return;
    }
    progress_ = 0.0f;
    if (startAtA) {
        state_ = kRestA;
        timer_ = delayAtA;
        transform().SetPosition(PosA());
    } else {
        state_ = kRestB;
        timer_ = delayAtB;
        transform().SetPosition(PosB());
    }
}

void BlinkController::Update() {
    if (!pointB || state_ == kStopped) return;
    const float dt =
        useUnscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    if (state_ == kRestA || state_ == kRestB) {
        timer_ -= dt;
        // The frame that ends a rest goes straight on to move with its full dt.
        if (timer_ > 0.0f) return;
        progress_ = 0.0f;
        state_ = state_ == kRestA ? kToB : kToA;
    }
    const engine::Vector3 from = state_ == kToB ? PosA() : PosB();
    const engine::Vector3 to = state_ == kToB ? PosB() : PosA();
    const float distance = std::max((to - from).Magnitude(), kMinDistance);
    // Progress is the share of the path covered: 6 m at speed 3 with a dt of 0.02 adds 0.01 per
    // frame, so the trip takes 2 s. For coinciding points the minimum distance prevents a division
    // by zero.
    progress_ = std::min(1.0f, progress_ + dt * std::max(speed, kMinSpeed) / distance);
    const float blend = ease.length() > 0 ? ease.Evaluate(progress_) : progress_;
    transform().SetPosition(from + (to - from) * blend);
    if (progress_ < 1.0f) return;
    // loop matters only on arrival at A. Without it, a start at A still makes the whole round
    // trip, and a start at B makes one trip to A.
    if (state_ == kToB) {
        state_ = kRestB;
        timer_ = delayAtB;
    } else if (loop) {
        state_ = kRestA;
        timer_ = delayAtA;
    } else {
        state_ = kStopped;
    }
}

void BlinkController::Reflect(engine::TypeBuilder<BlinkController>& t) {
    t.Field("pointA", &BlinkController::pointA)
        .Field("pointB", &BlinkController::pointB)
        .Field("speed", &BlinkController::speed)
        .Field("ease", &BlinkController::ease)
        .Field("delayAtA", &BlinkController::delayAtA)
        .Field("delayAtB", &BlinkController::delayAtB)
        .Field("startAtA", &BlinkController::startAtA)
        .Field("loop", &BlinkController::loop)
        .Field("useUnscaledTime", &BlinkController::useUnscaledTime);
}

}  // namespace game
