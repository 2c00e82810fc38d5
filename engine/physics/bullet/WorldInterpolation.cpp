#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/bullet/WorldImpl.h"

// Rendered poses between fixed steps: an interpolating body shows the pose between its last
// two steps, an extrapolating one the pose its velocity leads to.

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::FromBt;
using physics_detail::JointRecord;
using physics_detail::Pose;
using physics_detail::ToBt;

void PhysicsWorld::Impl::Interpolate() {
    if (interpolating == 0) return;
    const bool clean = TransformsUnchanged();
    const float dt = Time::fixedDeltaTime();
    const float alpha = Mathf::Clamp01((Time::time() - Time::fixedTime()) / dt);
    bool wrote = false;
    for (BodyRecord* bp : order) {
        BodyRecord& b = *bp;
        b.shown = false;
        if (b.rb == nullptr || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
        Vector3 p = b.currPos;
        Quaternion q = b.currRot;
        switch (b.rb->interpolation) {
            case RigidbodyInterpolation::None:
                break;
            case RigidbodyInterpolation::Interpolate:
                p = Vector3::LerpUnclamped(b.prevPos, b.currPos, alpha);
                q = Quaternion::Slerp(b.prevRot, b.currRot, alpha);
                break;
            case RigidbodyInterpolation::Extrapolate: {
                const btScalar ahead = alpha * dt;
                const btVector3 v = b.body->getLinearVelocity();
                const btVector3 w = b.body->getAngularVelocity();
                p = b.currPos + FromBt(v) * ahead;
                const btScalar angle = w.length() * ahead;
                if (angle > 1e-6f) {
                    q = (Quaternion::AngleAxis(angle * Mathf::Rad2Deg, FromBt(w)) * b.currRot)
                            .Normalized();
                }
                break;
            }
        }
        Transform& t = b.rb->transform();
        t.SetPositionAndRotation(p, q);
        b.shown = true;
        wrote = true;
    }
    if (!wrote) return;
    // The poses written here, and those of bodies below them, are no moves to take in at the
    // next step; a pose another body was given since that step still is.
    for (BodyRecord* bp : order) {
        if (bp->rb == nullptr || !bp->inWorld) continue;
        if (!bp->shown && (bp->parentBody == nullptr || !bp->parentBody->shown)) continue;
        bp->shown = true;
        bp->seenPos = bp->rb->transform().position();
        bp->seenRot = bp->rb->transform().rotation();
    }
    // Only poses the records now hold were written.
    if (clean) NoteTransformsSeen();
}

void PhysicsWorld::Render() {
    if (impl_ != nullptr) impl_->Interpolate();
}

}  // namespace engine
