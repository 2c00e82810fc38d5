/*
 * Ties a joint to the current PhysicsWorld: enabling it makes the link, and disabling or
 * destroying it takes the link away. Without a current world these steps do nothing.
 */
#include "engine/physics/Joint.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::~Joint() {
    // A joint with no record has nothing to remove; DescribeLink can no longer be called at this
    // point, as the derived part is gone.
    if (record_ != nullptr) {
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(*this);
    }
}

void Joint::Reflect(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("connectedAnchor", &Joint::connectedAnchor)
        .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .Field("enableCollision", &Joint::enableCollision);
}

void Joint::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddJoint(*this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(*this);
}

}  // namespace engine
