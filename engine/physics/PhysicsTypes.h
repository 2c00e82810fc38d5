#pragma once

namespace engine {

// Registers the physics component types and enums with the type registry. Safe to call more
// than once; registration happens the first time.
void RegisterPhysicsTypes();

}  // namespace engine
