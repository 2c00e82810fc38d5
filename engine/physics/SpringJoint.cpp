/*
 * Describes a spring joint to the physics code: the settings are copied unchanged into a link
 * tagged as a spring. Nothing is clamped or checked here, so whoever reads the link gets the raw
 * field values.
 */
#include "engine/physics/SpringJoint.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void SpringJoint::Reflect(TypeBuilder<SpringJoint>& t) {
    t.Base<Joint>()
        .Field("spring", &SpringJoint::spring)
        .Field("damper", &SpringJoint::damper)
        .Field("minDistance", &SpringJoint::minDistance)
        .Field("maxDistance", &SpringJoint::maxDistance)
        .Field("tolerance", &SpringJoint::tolerance);
}

JointLink SpringJoint::DescribeLink() const {
    JointLink l;
    l.kind = JointLink::Kind::Spring;
    l.spring = spring;
    l.damper = damper;
    l.minDistance = minDistance;
    l.maxDistance = maxDistance;
    l.tolerance = tolerance;
    return l;
}

}  // namespace engine
