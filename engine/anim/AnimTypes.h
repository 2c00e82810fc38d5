#pragma once

namespace engine {

// Registers the animation types (curves, tweens, clips, controllers, the animator, sprite
// sheets) with the type registry; idempotent.
void RegisterAnimTypes();

}  // namespace engine
