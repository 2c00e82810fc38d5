#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// Loads a binary asset file (absolute path) into a new Object that the asset cache then owns;
// on failure returns null and says why in error. A loader may instead return a stand-in that a
// run can go on with (a silent clip) and still say what was wrong in error: then references to
// it are warnings, printed at run time and errors for the content check. A loader that offers
// stand-ins is also asked for one when the file is missing (at run time only).
using AssetLoader = std::function<Object*(const std::string& absolutePath, std::string& error)>;

// Loaders of binary assets by file extension (".png", ".wav", ".ogg"); engine modules register
// theirs at start-up.
class AssetLoaders {
public:
    // Sets the loader of an extension (with its dot, any case); a later one replaces it.
    static void Register(const std::string& extension, AssetLoader loader);
    // The loader of an extension, or null when none is registered.
    static const AssetLoader* Find(const std::string& extension);
    static void Unregister(const std::string& extension);
};

}  // namespace engine
