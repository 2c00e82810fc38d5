/*
 * Builds a small table of procedural meshes and places them in an asset cache under their paths,
 * leaving Ready entries alone so that installing again only fills gaps.
 */
#include "engine/render/BuiltinMeshes.h"

#include <memory>

#include "engine/content/AssetCache.h"
#include "engine/content/Content.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

struct Builtin {
    const char* path;
    std::unique_ptr<Mesh> (*make)();
};

const Builtin kBuiltins[] = {
    {"builtin/Quad", [] { return Mesh::MakeQuad(1.0f); }},
    {"builtin/Cube", [] { return Mesh::MakeBox(Vector3::One()); }},
    {"builtin/Sphere", [] { return Mesh::MakeSphere(0.5f, 24); }},
};

}  // namespace

void BuiltinMeshes::Install() {
    InstallInto(Content::cache());
}

void BuiltinMeshes::InstallInto(AssetCache& cache) {
    for (const Builtin& b : kBuiltins) {
        const AssetCache::Entry* existing = cache.Find(b.path);
        // Skipping Ready entries keeps the Mesh pointers that Get handed out earlier in place; an
        // entry in another state gets a new mesh.
        if (existing != nullptr && existing->state == AssetCache::Entry::State::Ready) continue;
        std::unique_ptr<Mesh> mesh = b.make();
        mesh->SetName(b.path);
        AssetCache::Entry& e = cache.Add(b.path, AssetCache::Entry::Kind::Binary);
        e.object = cache.Own(std::move(mesh));
        e.state = AssetCache::Entry::State::Ready;
    }
}

// The path is matched against the table first, so any other path returns null without touching the
// cache. Installing on each match brings back entries that a cache reset has dropped.
Mesh* BuiltinMeshes::Get(const std::string& path) {
    for (const Builtin& b : kBuiltins) {
        if (path != b.path) continue;
        Install();
        AssetCache::Entry* e = Content::cache().Find(path);
        return e != nullptr ? dynamic_cast<Mesh*>(e->object.get()) : nullptr;
    }
    return nullptr;
}

}  // namespace engine
