#pragma once

#include "engine/core/Vector3.h"
#include "engine/physics/Joint.h"

namespace engine {

// Holds the anchors together and lets the bodies turn about axis (this object's local space)
// relative to each other: the link between the chunks of a rope.
class HingeJoint final : public Joint {
public:
    Vector3 axis{1.0f, 0.0f, 0.0f};

    JointLink DescribeLink() const override;

    static void Reflect(TypeBuilder<HingeJoint>& t);
};

}  // namespace engine
