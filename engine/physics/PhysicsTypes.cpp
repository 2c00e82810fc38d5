#include "engine/physics/PhysicsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    TypeRegistry::Enum<RigidbodyInterpolation>(
        "RigidbodyInterpolation", {{"None", RigidbodyInterpolation::None},
                                   {"Interpolate", RigidbodyInterpolation::Interpolate},
                                   {"Extrapolate", RigidbodyInterpolation::Extrapolate}});
    TypeRegistry::Component<Rigidbody>("Rigidbody");
}

}  // namespace engine
