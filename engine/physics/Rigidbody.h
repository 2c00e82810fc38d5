#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace engine {

template <class T>
class TypeBuilder;

// How a body's rendered pose follows its simulated one between physics steps.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// A body that physics moves. For now it only holds its settings, velocities and sleep state;
// the simulation comes with the physics layer.
class Rigidbody : public Component {
public:
    float mass = 1.0f;
    bool isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    // World metres per second.
    Vector3 velocity() const { return velocity_; }
    void SetVelocity(Vector3 velocity) { velocity_ = velocity; }
    // World radians per second about each axis.
    Vector3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vector3 angularVelocity) { angularVelocity_ = angularVelocity; }

    // A sleeping body is not simulated until it is woken.
    void Sleep() { sleeping_ = true; }
    bool IsSleeping() const { return sleeping_; }
    void WakeUp() { sleeping_ = false; }

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    Vector3 velocity_;
    Vector3 angularVelocity_;
    bool sleeping_ = false;
};

}  // namespace engine
