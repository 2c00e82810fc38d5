#pragma once

namespace engine {

// Registers the render layer with the content system, once per program: the component types
// (MeshFilter, MeshRenderer, SpriteRenderer, LineRenderer, TrailRenderer, ParticleSystem, Camera,
// Light), the Material data asset, their structs and enums, the ".png" texture loader, and a
// start-up hook that puts the built-in meshes ("builtin/Quad", "builtin/Cube",
// "builtin/Sphere") into the content cache before the first scene loads.
void RegisterRenderTypes();

}  // namespace engine
