/*
 * Checks a whole content root by loading it into a private cache and throwaway scenes, with
 * warnings turned into errors. Project settings load first, because tags and layers in the other
 * files are checked against them. One loader serves all the files, so an asset shared by several
 * scenes is built once.
 */
#include "engine/content/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/content/AssetCache.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/Scene.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The JSON files under root/folder, as paths relative to root with '/' separators, sorted.
std::vector<std::string> JsonFiles(const fs::path& root, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path dir = root / folder;
    // A missing folder yields an empty list, not an error.
    if (!fs::is_directory(dir, ec)) return out;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        out.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::vector<ContentError> CheckContent(const std::string& root) {
    std::vector<ContentError> errors;
    ProjectSettings::Load(root, errors);
    const std::string& first = ProjectSettings::firstScene();
    std::error_code ec;
    if (!first.empty() && !fs::is_regular_file(fs::path(root) / "scenes" / (first + ".json"), ec)) {
        errors.push_back({"project.json", "/firstScene", "no scene \"" + first + "\" in scenes/"});
    }
    {
        // The inner block ends the loader and the cache, destroying what was built, before the
        // errors are sorted.
        AssetCache cache;
        ContentLoader loader(root, cache, errors);
        loader.SetWarningsAreErrors(true);
        for (const std::string& file : JsonFiles(root, "scenes")) {
            // A scene that is never live: its objects are made and destroyed without hooks.
            Scene scene(file, false);
            loader.LoadSceneFile(file, scene);
        }
        for (const char* folder : {"templates", "resources"}) {
            for (const std::string& file : JsonFiles(root, folder)) {
                // Drops the five characters of ".json", since asset paths are written without it:
                // "templates/Door.json" loads as "templates/Door".
                loader.LoadAsset(file.substr(0, file.size() - 5));
            }
        }
    }
    std::sort(errors.begin(), errors.end());
    // unique removes only equal neighbours, so it relies on the sort above.
    errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
    return errors;
}

}  // namespace engine
