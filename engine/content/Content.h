#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"

namespace engine {

class AssetCache;
class Scene;

// The game's content folder and its shared asset cache; installs the scene builder that loads
// scenes/NAME.json.
class Content {
public:
    // Every content path resolves inside this folder; changing it empties the asset cache.
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& root();
    // Makes SceneManager build scenes from content: errors go to stderr, one per line, and
    // a scene with any error is not started.
    static void Install();
    // The cache of templates and assets loaded from root().
    static AssetCache& cache();
};

// Builds scenes/<name>.json from the content root into scene, with every error of the scene
// and of what it uses appended to errors. False, with nothing of the scene left, on any error.
bool LoadSceneInto(const std::string& name, Scene& scene, std::vector<ContentError>& errors);

}  // namespace engine
