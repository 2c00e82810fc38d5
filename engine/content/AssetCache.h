#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

// Loaded assets by path: templates as inactive trees in the asset scene, data assets and binary
// assets owned by the cache, and failures with their errors. Everything it holds lives in the
// asset scene, so an engine reset empties it; the cache notices and starts afresh.
class AssetCache {
public:
    struct Entry {
        enum class Kind { Template, DataAsset, Binary };
        // Building: the tree is being made; Resolving: the tree is complete and its fields are
        // being read; Ready and Failed are final.
        enum class State { Building, Resolving, Ready, Failed };

        Kind kind = Kind::Template;
        State state = State::Building;
        // The template root, data asset or binary asset; null until made and after a failure.
        Ref<Object> object;
        // Errors found in the asset's own file, reported again when a later load touches it.
        std::vector<ContentError> errors;
        // What a reference to a failed asset reports at the referring place.
        std::string failure;
        // A binary asset whose file could not be read but whose loader gave a usable stand-in
        // (a silent clip): what was wrong. A reference to it is a warning.
        std::string standIn;
        // Assets it references, whose failures a later load must report too.
        std::vector<std::string> dependencies;
    };

    AssetCache() = default;
    // Destroys every template and asset it holds.
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // The entry of an asset path, or null when it was never loaded (or its object is gone).
    Entry* Find(const std::string& path);
    // A new entry in state Building; entries stay at one address until Clear.
    Entry& Add(const std::string& path, Entry::Kind kind);
    // Hands a data or binary asset to the cache, which keeps it until it is cleared.
    Object* Own(std::unique_ptr<Object> asset);
    // Destroys everything held and forgets every entry.
    void Clear();
    std::size_t size() const { return entries_.size(); }
    // Calls f(Object&) on every live asset held (templates' roots, data and binary assets).
    template <class F>
    void ForEachObject(F&& f) {
        for (auto& entry : entries_) {
            if (Object* o = entry.second.object.get()) f(*o);
        }
    }

    // Runs on every fresh cache before its first use: built-in assets put themselves in here.
    // Seeders last for the whole program.
    static void AddSeeder(std::function<void(AssetCache&)> seeder);

private:
    // Forgets everything when the asset scene was reset under the cache.
    void Prune();

    std::map<std::string, Entry> entries_;
    Ref<GameObject> holder_;
};

}  // namespace engine
