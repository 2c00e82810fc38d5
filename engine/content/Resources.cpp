/*
 * Turns a path below content/resources/ into an asset through ContentLoader, and gives the
 * header's typed templates their error and type-name helpers.
 */
#include "engine/content/Resources.h"

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/FieldCodec.h"

namespace engine {

Object* Resources::LoadWithErrors(const std::string& path, std::vector<ContentError>& errors) {
    // The path itself must be safe: "resources/" + "/x" would hide a leading slash.
    if (!ContentLoader::IsSafeRelative(path)) {
        errors.push_back(
            {"resources/" + path, "",
             "asset path must be relative and stay inside content/: \"" + path + "\""});
        return nullptr;
    }
    // Built for this one call; root and cache come from Content, and failures go to the caller's
    // list.
    ContentLoader loader(Content::root(), Content::cache(), errors);
    return loader.LoadAsset("resources/" + path);
}

void Resources::WrongKind(const std::string& path, const std::string& wanted,
                          std::vector<ContentError>& errors) {
    // The error names the file, so it adds the extension that callers leave out.
    errors.push_back({"resources/" + path + ".json", "", "not a " + wanted});
}

std::string Resources::NameOf(const std::type_info& type) {
    return engine::TypeNameOf(std::type_index(type));
}

}  // namespace engine
