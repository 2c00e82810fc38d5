/*
 * Registers the hinge axis by name and describes the link as a Hinge about its current value.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Base<Joint>().Field("axis", &HingeJoint::axis);
}

JointLink HingeJoint::DescribeLink() const {
    JointLink l;
    l.kind = JointLink::Kind::Hinge;
    l.axis = axis;
    return l;
}

}  // namespace engine
