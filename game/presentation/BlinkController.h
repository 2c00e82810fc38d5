#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Shuttles its object (an eyelid) between two points with a rest at each end: Update moves it
// at speed metres per second, eased by a curve, on scaled or unscaled time.
class BlinkController : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> pointA;
    engine::Ref<engine::Transform> pointB;
    // Metres per second; never below 0.01 where it is used.
    float speed = 3.0f;
    // Progress 0..1 to blend factor; empty: linear.
    engine::AnimationCurve ease;
    // Seconds of rest at each end.
    float delayAtA = 4.0f;
    float delayAtB = 0.05f;
    bool startAtA = true;
    bool loop = true;
    bool useUnscaledTime = false;

    // pointA's world position, or where the object stood when created.
    engine::Vector3 PosA() const;
    // pointB's world position, or PosA without one.
    engine::Vector3 PosB() const;
    // Starts again at the configured end; without pointB it stays stopped.
    void Restart();
    void Stop() { state_ = kStopped; }
    int state() const { return state_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<BlinkController>& t);

private:
    static constexpr int kRestA = 0;
    static constexpr int kToB = 1;
    static constexpr int kRestB = 2;
    static constexpr int kToA = 3;
    static constexpr int kStopped = 4;

    engine::Vector3 startFallback_;
    float timer_ = 0.0f;
    float progress_ = 0.0f;
    int state_ = kRestA;
    bool initialized_ = false;
};

}  // namespace game
