/*
 * Connects scene loading to one process-wide content root and asset cache. Install hands
 * SceneManager a builder that calls LoadSceneInto, which makes a ContentLoader for that single
 * load over the shared cache; loaded assets therefore outlive the loader and serve later scenes.
 */
#include "engine/content/Content.h"

#include <cstdio>

#include "engine/content/AssetCache.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}

}  // namespace

void Content::SetRoot(const std::filesystem::path& root) {
    // Cache keys are paths relative to the root, so old entries would answer for files of the new
    // folder.
    if (root != Root()) cache().Clear();
    Root() = root;
}

const std::filesystem::path& Content::root() {
    return Root();
}

AssetCache& Content::cache() {
    // Never destroyed: at exit the objects it would destroy are gone already.
    static AssetCache* cache = new AssetCache();
    return *cache;
}

void Content::Install() {
    SceneManager::SetSceneBuilder([](const std::string& name, Scene& scene) {
        std::vector<ContentError> errors;
        const bool ok = LoadSceneInto(name, scene, errors);
        for (const ContentError& e : errors)
            std::fprintf(stderr, "%s\n", e.ToString().c_str());
        return ok;
    });
}

bool LoadSceneInto(const std::string& name, Scene& scene, std::vector<ContentError>& errors) {
    ContentLoader loader(Content::root(), Content::cache(), errors);
    return loader.LoadScene(name, scene);
}

}  // namespace engine
