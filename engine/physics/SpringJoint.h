#pragma once

#include "engine/physics/Joint.h"

namespace engine {

// A spring between the two anchors. While their distance is outside [minDistance, maxDistance]
// by more than tolerance, a force of spring * (how far outside) plus damper * (the speed along
// the line) pulls it back; with both distances 0 it is a zero-length spring that pulls the
// anchors together in every direction. Very stiff springs are softened to what the fixed step
// can integrate stably (spring <= reduced mass / dt^2, damper <= reduced mass / dt).
class SpringJoint final : public Joint {
public:
    // Newtons per metre.
    float spring = 10.0f;
    // Newton seconds per metre.
    float damper = 0.2f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    // Metres of slack beyond the range before the spring acts.
    float tolerance = 0.025f;

    JointLink DescribeLink() const override;

    static void Reflect(TypeBuilder<SpringJoint>& t);
};

}  // namespace engine
