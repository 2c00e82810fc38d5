/*
 * Ties the life of loaded assets to one holder object in the asset scene. Find, Add and Own first
 * call Prune, which sees from the dead holder reference that the scene was reset, drops the stale
 * entries, makes a new holder and runs the seeders. Entries only refer to assets: templates are
 * trees in the scene, while data and binary assets belong to the holder's component.
 */
#include "engine/content/AssetCache.h"

#include "engine/core/Destroy.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

// Owns the cache's data and binary assets from inside the asset scene, so that they go when
// the engine resets it.
class AssetHolder final : public Component {
public:
    std::vector<std::unique_ptr<Object>> owned;
};

std::vector<std::function<void(AssetCache&)>>& Seeders() {
    static std::vector<std::function<void(AssetCache&)>> seeders;
    return seeders;
}

}  // namespace

void AssetCache::AddSeeder(std::function<void(AssetCache&)> seeder) {
    Seeders().push_back(std::move(seeder));
}

AssetCache::~AssetCache() {
    Clear();
}

void AssetCache::Prune() {
    // holder_ is set before the seeders run, so their own calls to Add or Own return here at once
    // instead of recursing.
    if (holder_) return;
    if (!entries_.empty()) Clear();
    GameObject* holder = GameObject::CreateIn(SceneManager::assetScene(), "[asset cache]");
    holder->AddComponent<AssetHolder>();
    holder_ = holder;
    for (const auto& seed : Seeders())
        seed(*this);
}

AssetCache::Entry* AssetCache::Find(const std::string& path) {
    Prune();
    const auto it = entries_.find(path);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    // A finished asset whose object was destroyed by someone else loads again.
    if (e.state == Entry::State::Ready && !e.object) {
        entries_.erase(it);
        return nullptr;
    }
    return &e;
}

AssetCache::Entry& AssetCache::Add(const std::string& path, Entry::Kind kind) {
    Prune();
    Entry& e = entries_[path];
    e = Entry{};
    e.kind = kind;
    return e;
}

Object* AssetCache::Own(std::unique_ptr<Object> asset) {
    Prune();
    Object* raw = asset.get();
    holder_->GetComponent<AssetHolder>()->owned.push_back(std::move(asset));
    return raw;
}

void AssetCache::Clear() {
    for (auto& [path, e] : entries_) {
        // Data and binary assets go with the holder below; only template trees need destroying one
        // by one.
        if (e.kind != Entry::Kind::Template) continue;
        if (auto* root = dynamic_cast<GameObject*>(e.object.get())) DestroyImmediate(root);
    }
    entries_.clear();
    if (GameObject* holder = holder_.get()) DestroyImmediate(holder);
    holder_.Reset();
}

}  // namespace engine
