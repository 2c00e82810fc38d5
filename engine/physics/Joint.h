#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/physics/JointLink.h"

namespace engine {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class Rigidbody;

namespace physics_detail {
struct JointRecord;
}

// Base of the links between the Rigidbody on this object and connectedBody (or a fixed point
// in the world when connectedBody is null). The link exists while the component is enabled on
// an active object and both bodies are in the world; destroying or disabling the component
// breaks it at once. Fields may change at any time and take effect at the next fixed step.
class Joint : public Component {
public:
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    // Where the link attaches, in this object's local space (scaled with it).
    Vector3 anchor;
    // Where it attaches on the connected body, in its local space; a world point without one.
    Vector3 connectedAnchor;
    // When set, connectedAnchor is worked out each time the link is made so that both ends
    // start at the same point.
    bool autoConfigureConnectedAnchor = true;
    // Whether the two linked bodies collide with each other.
    bool enableCollision = false;

    void OnEnable() override;
    void OnDisable() override;

    // The link this joint stands for, from its current fields.
    virtual JointLink DescribeLink() const = 0;

    static void Reflect(TypeBuilder<Joint>& t);

protected:
    Joint() = default;

private:
    friend class PhysicsWorld;

    physics_detail::JointRecord* record_ = nullptr;
};

}  // namespace engine
