/*
 * Keeps one process-wide table from file extension to loader function. Registering, finding and
 * removing all lower-case the extension first, so ".PNG" and ".png" share one entry.
 */
#include "engine/content/AssetLoaders.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <map>

namespace engine {

namespace {

std::map<std::string, AssetLoader>& Loaders() {
    static std::map<std::string, AssetLoader> loaders;
    return loaders;
}

std::string Lower(std::string s) {
    // Taking unsigned char keeps std::tolower defined for bytes above 127, which a signed char
    // would pass as negative values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void AssetLoaders::Register(const std::string& extension, AssetLoader loader) {
    assert(!extension.empty() && extension[0] == '.' && "an extension starts with its dot");
    assert(loader != nullptr);
    if (extension.empty() || extension[0] != '.' || loader == nullptr) return;
    Loaders()[Lower(extension)] = std::move(loader);
}

const AssetLoader* AssetLoaders::Find(const std::string& extension) {
    const auto it = Loaders().find(Lower(extension));
    // The pointer leads into the map, so it holds only until that extension is unregistered.
    return it != Loaders().end() ? &it->second : nullptr;
}

void AssetLoaders::Unregister(const std::string& extension) {
    Loaders().erase(Lower(extension));
}

}  // namespace engine
