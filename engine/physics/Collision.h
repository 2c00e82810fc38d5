#pragma once

#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, as seen by the receiver of the notification.
struct ContactPoint {
    // World position, half way between the two surfaces.
    Vector3 point;
    // Unit world normal pointing from the other collider towards the receiver's.
    Vector3 normal;
    // Distance between the surfaces; negative while they overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives about the other party of a contact that has just begun. The
// pointers are valid during the call only.
class Collision {
public:
    // The receiver's body velocity minus the other's, in world m/s, as they were before the step
    // in which they met (zero for static colliders).
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
    // The other collider, its body (null when static), and the object and transform of that
    // body, or of the collider when it has none.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    // The point at index (0 .. contactCount() - 1); out of range is a programmer error and
    // gives a default point.
    ContactPoint GetContact(int index) const;
};

}  // namespace engine
