/*
 * Gives the type registry the names of the physics enums and component classes, pairing each
 * string with a C++ type or enumerator. Everything happens in one function, which passes its list
 * to the registry once per process: the two enums first, then the body, the colliders and the
 * joints.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

void RegisterPhysicsTypes() {
    // Lives as long as the process, not a physics world, so making another world later does not
    // register the types again.
    static bool registered = false;
    if (registered) return;
    // Set before the registrations rather than after them, so a call arriving while they run
    // returns at once.
    registered = true;
    TypeRegistry::Enum<RigidbodyInterpolation>(
        "RigidbodyInterpolation", {{"None", RigidbodyInterpolation::None},
                                   {"Interpolate", RigidbodyInterpolation::Interpolate},
                                   {"Extrapolate", RigidbodyInterpolation::Extrapolate}});
    using C = RigidbodyConstraints;
    // A combination not named here is written as its integer.
    TypeRegistry::Enum<RigidbodyConstraints>("RigidbodyConstraints",
                                             {{"None", C::None},
                                              {"FreezePositionX", C::FreezePositionX},
                                              {"FreezePositionY", C::FreezePositionY},
                                              {"FreezePositionZ", C::FreezePositionZ},
                                              {"FreezeRotationX", C::FreezeRotationX},
                                              {"FreezeRotationY", C::FreezeRotationY},
                                              {"FreezeRotationZ", C::FreezeRotationZ},
                                              {"FreezePosition", C::FreezePosition},
                                              {"FreezeRotation", C::FreezeRotation},
                                              {"FreezeAll", C::FreezeAll}});
    TypeRegistry::Component<Rigidbody>("Rigidbody");
    // Collider, like Joint below, goes in through Abstract, while the concrete kinds use
    // Component. A new kind of collider or joint needs its own Component line here and its header
    // included above.
    TypeRegistry::Abstract<Collider>("Collider");
    TypeRegistry::Component<BoxCollider>("BoxCollider");
    TypeRegistry::Component<SphereCollider>("SphereCollider");
    TypeRegistry::Component<CapsuleCollider>("CapsuleCollider");
    TypeRegistry::Component<MeshCollider>("MeshCollider");
    TypeRegistry::Abstract<Joint>("Joint");
    TypeRegistry::Component<SpringJoint>("SpringJoint");
    TypeRegistry::Component<HingeJoint>("HingeJoint");
}

}  // namespace engine
