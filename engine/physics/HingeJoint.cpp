#include "engine/physics/HingeJoint.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Base<Joint>().Field("axis", &HingeJoint::axis);
}

}  // namespace engine
