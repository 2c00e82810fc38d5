#pragma once

#include <string>

namespace engine {

class AssetCache;
class Mesh;

// The meshes every project has, reachable from content as asset paths: "builtin/Quad" (1 m
// square facing -Z), "builtin/Cube" (1 m box) and "builtin/Sphere" (0.5 m radius). They live in
// the asset cache like loaded assets, so a reset of the engine or of the content root drops
// them; Install puts back whatever is missing.
class BuiltinMeshes {
public:
    // Adds the missing built-in meshes to the shared content cache.
    static void Install();
    // The same for another cache (the content checker keeps its own).
    static void InstallInto(AssetCache& cache);
    // The built-in mesh at an asset path, installing it first; null for any other path.
    static Mesh* Get(const std::string& path);
};

}  // namespace engine
