#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

template <class T>
class TypeBuilder;
class PhysicsWorld;

namespace physics_detail {
struct BodyRecord;
}

// How a body's rendered pose follows its simulated one between physics steps.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// World axes a body may not move along or turn about; the flags combine with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                             static_cast<int>(RigidbodyConstraints::FreezeAll));
}
// True when set holds every flag of flags.
constexpr bool HasFlags(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) == flags;
}

// How AddForce and AddTorque read their vector: a force (newtons, spread over the next step),
// an acceleration (mass ignored, over the next step), an impulse (N s, at once) or a change of
// velocity (m/s, at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A body that the physics world moves, together with the colliders on its object and on
// children that have no body of their own. It joins the simulation in OnEnable and leaves it in
// OnDisable; after each fixed step its pose is written to the transform, and moving the
// transform from outside moves the body. The editor-set fields may be changed at any time: they
// take effect at the next fixed step, or at once when a method of this body is called.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Kilograms, above 0; ignored while kinematic.
    float mass = 1.0f;
    // Linear damping: velocity shrinks by 1 / (1 + drag * dt) each step.
    float drag = 0.0f;
    // The same for the angular velocity.
    float angularDrag = 0.05f;
    // Metres: the lever of the torque that resists this body rolling on anything it touches,
    // per newton pressing them together; a ball of radius r rests on slopes below
    // atan(rollingResistance / r) and rolls, slowed, down steeper ones. 0 rolls freely.
    float rollingResistance = 0.0f;
    bool useGravity = true;
    // Moved only by the transform and MovePosition/MoveRotation; pushes dynamic bodies, is
    // pushed by nothing. Left unmoved for two seconds it sleeps; a move wakes it and what it
    // touches.
    bool isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // World metres per second at the centre of mass. Setting another velocity than the body
    // has wakes it (setting a sleeper's zero does not); frozen axes stay zero.
    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    // World radians per second about each axis; set, it wakes the body as velocity does.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 angularVelocity);

    // The simulated pose of the object (not the interpolated one the transform may show).
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves a kinematic body to a world pose over the next step, pushing what is in the way;
    // a dynamic body is placed there at the next step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // A world-space force at the centre of mass; wakes the body. Ignored while kinematic.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // A world-space torque (N m for Force, N m s for Impulse); wakes the body.
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // A push away from explosionPosition: along the direction from that point, lowered by
    // upwardsModifier metres, to the centre of mass, of size explosionForce scaled by
    // 1 - distance / explosionRadius (distance from the real point). Nothing happens beyond the
    // radius; a radius of 0 or less gives the full size at any distance.
    void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // A sleeping body is not simulated until woken by a touch, a force or WakeUp.
    void Sleep();
    bool IsSleeping() const;
    void WakeUp();

    // World position of the centre of mass of the colliders' volumes.
    Vector3 worldCenterOfMass() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;

    physics_detail::BodyRecord* record_ = nullptr;
    // Kept while the body is out of the simulation, and handed to it on joining.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    bool sleeping_ = false;
};

}  // namespace engine
