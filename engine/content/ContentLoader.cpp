/*
 * Turns JSON files into scenes, templates and data assets. Object files load in two phases:
 * BuildObject makes the tree with default components and queues their fields, then ResolveFields
 * reads the queue, when every object a path may name exists. A File holds the state of one file;
 * its references call back into the loader, which may recurse into other files through the shared
 * cache. A template's entry is cached before its tree is built, so the entry's state exposes
 * cycles. Errors are collected as the build goes on, and a scene or template with errors is
 * destroyed at the end.
 */
#include "engine/content/ContentLoader.h"

#include <cstdio>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/content/AssetLoaders.h"
#include "engine/content/ContentBudget.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/Instantiate.h"
#include "engine/content/JsonAccess.h"
#include "engine/content/ProjectSettings.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string UnsafePathMessage(const std::string& path) {
    return "asset path must be relative and stay inside content/: " + Quoted(path);
}

// The extension of the last path segment with its dot, or empty for a JSON asset path.
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "v1.2/door" has no extension, while "v1.2/door.png"
    // has ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace

// A purely textual test, made segment by segment: "a/../b" is refused, while "a/..b" passes
// because only a segment equal to ".." matches. Backslashes are refused outright, since Windows
// reads them as separators. Links on disk are left to ResolvePath.
bool ContentLoader::IsSafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (path.compare(start, slash == std::string::npos ? std::string::npos : slash - start,
                         "..") == 0) {
            return false;
        }
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// One file being built: its objects, the fields still to read, and the reader its codecs use.
class ContentLoader::File final : public FieldReader {
public:
    // The kind decides how object paths are looked up: in a template they start below its root, in
    // a scene they name a root first, and a data asset has no objects.
    enum class Kind { Scene, Template, DataAsset };

    File(ContentLoader& loader, std::string file, Kind kind, Scene* scene, AssetCache::Entry* entry)
        : loader_(loader), file_(std::move(file)), kind_(kind), scene_(scene), entry_(entry) {}

    // Each error goes both to own_, which decides whether this one file failed and is kept in its
    // cache entry, and to the loader's list, which decides the whole scene load.
    void Error(const std::string& pointer, const std::string& message) override {
        ContentError e{file_, pointer, message};
        own_.push_back(e);
        loader_.AddError(std::move(e));
    }

    void Warn(const std::string& pointer, const std::string& message) override {
        if (loader_.warningsAreErrors_) {
            Error(pointer, message);
            return;
        }
        std::fprintf(stderr, "warning: %s\n",
                     ContentError{file_, pointer, message}.ToString().c_str());
    }

    Object* ResolvePath(const std::string& path, int index, const RefTarget& target,
                        const std::string& pointer) override;
    Object* ResolveAsset(const std::string& path, int index, const RefTarget& target,
                         const std::string& pointer) override;

    // Phase one: the object tree, its components (with defaults) and template instances.
    GameObject* BuildObject(const json& j, const std::string& ptr, Transform* parent);
    // Phase two, once every object of the file exists: the fields, with their references.
    void ResolveFields();

    const std::vector<ContentError>& ownErrors() const { return own_; }
    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    // Fields waiting for phase two. The JSON is pointed at, not copied, so the parsed document
    // must stay alive and unchanged until ResolveFields has run. The component is a Ref, so that
    // one destroyed in between reads as null and is skipped.
    struct Pending {
        Ref<Component> component;
        const TypeInfo* type;
        const json* fields;
        std::string pointer;
    };

    GameObject* Create(const std::string& name, Transform* parent);
    void Attach(GameObject& go, Transform* parent);
    GameObject* BuildInstance(const json& j, const std::string& ptr, Transform* parent);
    void BuildComponent(GameObject& go, const json& j, const std::string& ptr);
    // The "components" and "children" of an object or a template instance.
    void BuildComponentsAndChildren(GameObject& go, const json& j, const std::string& ptr);
    void ApplyOverride(GameObject& instance, const json& j, const std::string& ptr);
    void ApplyProperties(GameObject& go, const json& j, const std::string& ptr);
    void ApplyTransform(Transform& t, const json& j, const std::string& ptr);
    void ApplyEnabled(Component& c, const json& j, const std::string& ptr);
    const TypeInfo* ComponentType(const json& j, const std::string& ptr);
    void CheckKeys(const json& j, const std::string& ptr, std::initializer_list<const char*> keys,
                   const char* what);
    GameObject* FindPath(const std::string& path) const;
    Object* Pick(GameObject& go, const std::string& where, int index, const RefTarget& target,
                 const std::string& pointer);
    void Depends(const std::string& path);
    std::string CycleMessage(const std::string& path) const;

    ContentLoader& loader_;
    std::string file_;
    Kind kind_;
    Scene* scene_;
    AssetCache::Entry* entry_;
    std::vector<GameObject*> roots_;
    std::vector<Pending> pending_;
    std::vector<ContentError> own_;
};

// ---- ContentLoader ---------------------------------------------------------------------------

ContentLoader::ContentLoader(fs::path root, AssetCache& cache, std::vector<ContentError>& errors)
    : root_(std::move(root)), cache_(cache), errors_(errors) {}

ContentLoader::~ContentLoader() = default;

// Adds a test of the resolved path to the textual one: weakly_canonical follows symbolic links in
// the part that exists, so a link leading out of the root is refused. The file itself need not
// exist, and absolute is set only on success.
bool ContentLoader::ResolvePath(const fs::path& root, const std::string& relative,
                                fs::path& absolute, std::string& error) {
    if (!IsSafeRelative(relative)) {
        error = UnsafePathMessage(relative);
        return false;
    }
    if (root.empty()) {
        error = "no content root is set";
        return false;
    }
    std::error_code ec;
    fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec) {
        error = "content root " + Quoted(root.string()) + " cannot be read: " + ec.message();
        return false;
    }
    // A root written with a trailing slash ends in an empty component, which would not match the
    // target's next component.
    if (canonicalRoot.filename().empty()) canonicalRoot = canonicalRoot.parent_path();
    const fs::path target = fs::weakly_canonical(root / relative, ec);
    if (ec) {
        error = UnsafePathMessage(relative);
        return false;
    }
    // Component-wise, so that "content2/x" does not pass as inside "content".
    auto t = target.begin();
    for (auto r = canonicalRoot.begin(); r != canonicalRoot.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) {
            error = UnsafePathMessage(relative);
            return false;
        }
    }
    absolute = target;
    return true;
}

namespace {

// Missing is kept apart from BadJson because only a bad file gets a failed cache entry; a missing
// one is looked for again at the next load.
enum class ReadResult { Ok, Missing, BadJson };

ReadResult ReadDocument(const fs::path& absolute, json& out, std::string& pointer,
                        std::string& message) {
    std::error_code ec;
    if (!fs::is_regular_file(absolute, ec)) {
        message = "missing file";
        return ReadResult::Missing;
    }
    std::ifstream in(absolute, std::ios::binary);
    if (!in) {
        message = "missing file";
        return ReadResult::Missing;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    if (!ParseJson(text, out, pointer, why)) {
        message = "bad JSON: " + why;
        return ReadResult::BadJson;
    }
    return ReadResult::Ok;
}

}  // namespace

bool ContentLoader::LoadScene(const std::string& name, Scene& scene) {
    return LoadSceneFile("scenes/" + name + ".json", scene);
}

// Success is judged by whether the shared error list grew, so failures of assets the scene uses
// count as well. On any error the roots built so far are destroyed; on success, roots built in the
// asset scene move to a live target together.
bool ContentLoader::LoadSceneFile(const std::string& file, Scene& scene) {
    const std::size_t before = errors_.size();
    fs::path absolute;
    std::string why;
    if (!ResolvePath(root_, file, absolute, why)) {
        AddError({file, "", why});
        return false;
    }
    json doc;
    std::string at;
    if (ReadDocument(absolute, doc, at, why) != ReadResult::Ok) {
        AddError({file, at, why});
        return false;
    }
    Scene& assets = SceneManager::assetScene();
    // A live scene would wake objects as they are made: build elsewhere and move them in.
    Scene& buildIn = scene.live() ? assets : scene;
    File f(*this, file, File::Kind::Scene, &buildIn, nullptr);
    if (!doc.is_object()) {
        f.Error("", Expected("an object with \"objects\"", doc));
    } else {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "objects") {
                f.Error(JsonPointerAppend("", it.key()),
                        "unknown key " + Quoted(it.key()) + " in a scene");
            }
        }
        const auto objects = doc.find("objects");
        if (objects == doc.end()) {
            f.Error("", "missing \"objects\"");
        } else if (!objects->is_array()) {
            f.Error("/objects", Expected("an array of objects", *objects));
        } else {
            for (std::size_t i = 0; i < objects->size(); ++i) {
                f.BuildObject((*objects)[i], JsonPointerAppend("/objects", i), nullptr);
            }
        }
    }
    // Runs even after build errors, so that one load also reports what is wrong in the fields.
    f.ResolveFields();

    // Refs rather than plain pointers, because hooks that run while one root wakes may destroy
    // another, whose Ref then reads null.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* r : f.roots())
        roots.emplace_back(r);
    if (errors_.size() > before) {
        for (const Ref<GameObject>& r : roots) {
            if (GameObject* g = r.get()) DestroyImmediate(g);
        }
        return false;
    }
    if (&buildIn != &scene) {
        for (const Ref<GameObject>& r : roots) {
            if (GameObject* g = r.get()) scene.AdoptRoot(assets.ReleaseRoot(*g));
        }
        // Every root is in place before the first Awake, so Awake can find any of them.
        for (const Ref<GameObject>& r : roots) {
            if (GameObject* g = r.get()) g->RefreshActivation();
        }
    }
    return true;
}

// Loads an asset of any kind: a path with an extension goes to a binary loader, one without is
// JSON. A null entry means nothing was cached and failure says why; otherwise the entry's state
// decides and its own failure text is used.
Object* ContentLoader::LoadAsset(const std::string& path) {
    const std::size_t before = errors_.size();
    const std::string extension = ExtensionOf(path);
    std::string failure;
    AssetCache::Entry* entry =
        extension.empty() ? LoadJsonAsset(path, failure) : LoadBinaryAsset(path, failure);
    if (entry != nullptr && entry->state == AssetCache::Entry::State::Ready) {
        return entry->object.get();
    }
    if (entry != nullptr && failure.empty()) failure = entry->failure;
    if (entry != nullptr && entry->state != AssetCache::Entry::State::Failed) {
        failure = "asset " + Quoted(path) + " is still being loaded";
    }
    // A failed file has reported its own errors; only a failure without any needs one here.
    if (errors_.size() == before && (entry == nullptr || entry->errors.empty())) {
        // The error already names the file, so the quoted path after "missing file" is cut off.
        if (failure.rfind("missing file", 0) == 0) failure = "missing file";
        AddError({extension.empty() ? path + ".json" : path, "", failure});
    }
    return nullptr;
}

// Reports again the errors of an asset that came from the cache, then those of what it depends on,
// since they may have been found by an earlier loader with another error list. touched_ limits
// each path to one report per loader and ends the recursion when assets refer to each other.
void ContentLoader::Touch(const std::string& path) {
    if (!touched_.insert(path).second) return;
    AssetCache::Entry* e = cache_.Find(path);
    if (e == nullptr) return;
    for (const ContentError& err : e->errors)
        AddError(err);
    // Copied, because the Find inside Touch can drop entries, and an entry takes its list with it.
    const std::vector<std::string> deps = e->dependencies;
    for (const std::string& d : deps)
        Touch(d);
}

// Returns the cache entry in whatever state it has, or null with failure set when nothing was
// cached. The path is checked first, then the cache is asked, and only then is the file read. Its
// top-level keys decide the kind: "objects" marks a scene, which is refused, "assetType" a data
// asset, and the rest is built as a template. Callers must test the state, since an unfinished
// entry comes back while its own file is still loading.
AssetCache::Entry* ContentLoader::LoadJsonAsset(const std::string& path, std::string& failure) {
    using Entry = AssetCache::Entry;
    const std::string file = path + ".json";
    fs::path absolute;
    // An empty path would pass once ".json" is appended, so the path is tested as written first.
    if (!IsSafeRelative(path)) {
        failure = UnsafePathMessage(path);
        return nullptr;
    }
    if (!ResolvePath(root_, file, absolute, failure)) {
        // Name the path as the content wrote it, without the extension added here.
        if (failure.rfind("asset path", 0) == 0) failure = UnsafePathMessage(path);
        return nullptr;
    }
    if (Entry* cached = cache_.Find(path)) {
        // An unfinished entry has no stored errors yet, and the load in progress reports them
        // itself.
        if (cached->state == Entry::State::Ready || cached->state == Entry::State::Failed) {
            Touch(path);
        }
        return cached;
    }
    json doc;
    std::string at;
    std::string why;
    const ReadResult read = ReadDocument(absolute, doc, at, why);
    if (read == ReadResult::Missing) {
        failure = "missing file " + Quoted(file);
        return nullptr;
    }
    // Marked now because this file's errors go straight to the loader's list; a later Touch would
    // add them twice.
    touched_.insert(path);
    if (read == ReadResult::BadJson) {
        Entry& e = cache_.Add(path, Entry::Kind::Template);
        e.state = Entry::State::Failed;
        e.errors.push_back({file, at, why});
        e.failure = "asset " + Quoted(path) + " failed to load";
        AddError(e.errors.back());
        return &e;
    }
    if (doc.is_object() && doc.contains("objects")) {
        Entry& e = cache_.Add(path, Entry::Kind::Template);
        e.state = Entry::State::Failed;
        // The entry records no error of its own: whoever asked for the path reports this text
        // instead.
        e.failure = Quoted(path) + " is a scene, not a template or data asset";
        return &e;
    }

    if (doc.is_object() && doc.contains("assetType")) {
        Entry& e = cache_.Add(path, Entry::Kind::DataAsset);
        File f(*this, file, File::Kind::DataAsset, nullptr, &e);
        std::unique_ptr<Object> asset;
        const json& typeName = doc["assetType"];
        const TypeInfo* type =
            typeName.is_string() ? TypeRegistry::Find(typeName.get<std::string>()) : nullptr;
        if (!typeName.is_string()) {
            f.Error("/assetType", Expected("a data asset type name", typeName));
        } else if (type == nullptr || type->kind != TypeInfo::Kind::Asset) {
            f.Error("/assetType", "unknown data asset type " + Quoted(typeName.get<std::string>()));
        } else {
            asset = type->Create();
            asset->SetName(path);
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "assetType" && it.key() != "fields") {
                f.Error(JsonPointerAppend("", it.key()),
                        "unknown key " + Quoted(it.key()) + " in a data asset");
            }
        }
        if (asset != nullptr) {
            if (const auto fields = doc.find("fields"); fields != doc.end()) {
                // Read at once instead of through the queue: a data asset has no object paths that
                // must exist first, and assets it refers to load as they are met.
                type->ReadFields(type->InstanceOf(*asset), *fields, f, "/fields");
            }
        }
        if (f.ownErrors().empty() && asset != nullptr) {
            e.object = cache_.Own(std::move(asset));
            e.state = Entry::State::Ready;
        } else {
            e.state = Entry::State::Failed;
            // Later loaders find the failed entry in the cache and repeat these errors through
            // Touch, without reading the file again.
            e.errors = f.ownErrors();
            e.failure = "asset " + Quoted(path) + " failed to load";
        }
        return &e;
    }

    // Until the build ends, the path is both in the cache as unfinished and on building_.
    // BuildInstance recognises a cycle by the first and spells it out from the second.
    Entry& e = cache_.Add(path, Entry::Kind::Template);
    building_.push_back(path);
    File f(*this, file, File::Kind::Template, &SceneManager::assetScene(), &e);
    GameObject* root = f.BuildObject(doc, "", nullptr);
    e.state = Entry::State::Resolving;
    f.ResolveFields();
    building_.pop_back();
    // Broken references count too, because each is reported as an error of this file at the place
    // that refers.
    if (f.ownErrors().empty() && root != nullptr) {
        e.state = Entry::State::Ready;
    } else {
        // Attach stored the root in the entry. A failed template must neither stay in the asset
        // scene nor be reachable through its entry.
        if (GameObject* g = dynamic_cast<GameObject*>(e.object.get())) DestroyImmediate(g);
        e.object.Reset();
        e.state = Entry::State::Failed;
        e.errors = f.ownErrors();
        e.failure = "template " + Quoted(path) + " failed to load";
    }
    return &e;
}

AssetCache::Entry* ContentLoader::LoadBinaryAsset(const std::string& path, std::string& failure) {
    using Entry = AssetCache::Entry;
    fs::path absolute;
    if (!ResolvePath(root_, path, absolute, failure)) return nullptr;
    const std::string extension = ExtensionOf(path);
    if (extension == ".json") {
        failure = "name a JSON asset without its extension: " +
                  Quoted(path.substr(0, path.size() - extension.size()));
        return nullptr;
    }
    if (Entry* cached = cache_.Find(path)) return cached;
    std::error_code ec;
    const bool missing = !fs::is_regular_file(absolute, ec);
    const AssetLoader* loader = AssetLoaders::Find(extension);
    if (missing) failure = "missing file " + Quoted(path);
    // The check reports a missing file as it is; a run may go on with a loader's stand-in.
    if (missing && (warningsAreErrors_ || loader == nullptr)) return nullptr;
    if (loader == nullptr) {
        // Not cached: a module may register the loader later.
        failure = "no loader for " + extension;
        return nullptr;
    }
    std::string error;
    Object* loaded = (*loader)(absolute.string(), error);
    // failure still holds the missing-file text set above, which is preferred to the loader's own
    // reason.
    if (missing && loaded == nullptr) return nullptr;
    Entry& e = cache_.Add(path, Entry::Kind::Binary);
    if (loaded == nullptr) {
        e.state = Entry::State::Failed;
        e.failure = "cannot load " + Quoted(path) + ": " + (error.empty() ? "no reason" : error);
        return &e;
    }
    if (loaded->name().empty()) loaded->SetName(path);
    e.object = cache_.Own(std::unique_ptr<Object>(loaded));
    e.state = Entry::State::Ready;
    // The entry is Ready but flawed: a reference to it warns with this text, or becomes an error
    // in the content check.
    if (!error.empty()) e.standIn = "cannot load " + Quoted(path) + ": " + error;
    return &e;
}

// ---- ContentLoader::File ---------------------------------------------------------------------

void ContentLoader::File::CheckKeys(const json& j, const std::string& ptr,
                                    std::initializer_list<const char*> keys, const char* what) {
    // Unknown keys are errors, so that a misspelt optional key is not silently lost; callers still
    // apply the known ones. They must have checked that j is an object, since key() throws for
    // arrays and plain values.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const bool known =
            std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
        if (!known) {
            Error(JsonPointerAppend(ptr, it.key()),
                  "unknown key " + Quoted(it.key()) + " in " + what);
        }
    }
}

// Both plain objects and template instances come through here, before the file adds components or
// children to them. Roots are recorded in file order, which is also the order FindPath searches.
void ContentLoader::File::Attach(GameObject& go, Transform* parent) {
    if (parent != nullptr) {
        go.transform().SetParent(parent, false);
        return;
    }
    roots_.push_back(&go);
    // The root is known before its children are built, so that references from templates
    // being loaded meanwhile can point at it.
    if (kind_ == Kind::Template && entry_ != nullptr && !entry_->object) entry_->object = &go;
}

GameObject* ContentLoader::File::Create(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::CreateIn(*scene_, name);
    Attach(*go, parent);
    return go;
}

// Makes one object and, through BuildComponentsAndChildren, everything below it. A wrong property
// is reported and the build goes on without it, so that later paths to this object or its children
// still resolve and one load shows more of the errors. Null comes back only for a value that is
// not a JSON object.
GameObject* ContentLoader::File::BuildObject(const json& j, const std::string& ptr,
                                             Transform* parent) {
    if (!j.is_object()) {
        Error(ptr, Expected("an object", j));
        return nullptr;
    }
    if (j.contains("template")) return BuildInstance(j, ptr, parent);
    CheckKeys(j, ptr, {"name", "tag", "layer", "active", "transform", "components", "children"},
              "an object");
    std::string name = "GameObject";
    if (const auto it = j.find("name"); it == j.end()) {
        Error(ptr, "missing \"name\"");
    } else if (!it->is_string()) {
        Error(JsonPointerAppend(ptr, "name"), Expected("a name string", *it));
    } else {
        name = it->get<std::string>();
    }
    GameObject* go = Create(name, parent);
    ApplyProperties(*go, j, ptr);
    BuildComponentsAndChildren(*go, j, ptr);
    return go;
}

// Spells out the loop from the stack of templates being built, starting where path first occurs:
// with a, b and c on the stack and c using b, the result is "template cycle: b -> c -> b".
std::string ContentLoader::File::CycleMessage(const std::string& path) const {
    const auto& stack = loader_.building_;
    auto first = std::find(stack.begin(), stack.end(), path);
    std::string chain;
    for (auto it = first; it != stack.end(); ++it)
        chain += *it + " -> ";
    return "template cycle: " + chain + path;
}

// Records, once, that this file's asset uses another, so that Touch can pass on that one's errors
// when this asset later comes from the cache. Scenes have no entry and record nothing.
void ContentLoader::File::Depends(const std::string& path) {
    if (entry_ == nullptr) return;
    auto& deps = entry_->dependencies;
    if (std::find(deps.begin(), deps.end(), path) == deps.end()) deps.push_back(path);
}

// Loads the template if needed, clones it into this file's scene, then lays the instance's own
// values over the clone: name and properties first, then overrides, and last its extra components
// and children. Overrides therefore find only what the template brought, not what the instance
// adds.
GameObject* ContentLoader::File::BuildInstance(const json& j, const std::string& ptr,
                                               Transform* parent) {
    using Entry = AssetCache::Entry;
    CheckKeys(j, ptr,
              {"template", "name", "tag", "layer", "active", "transform", "overrides", "components",
               "children"},
              "a template instance");
    const json& t = j["template"];
    const std::string templatePointer = JsonPointerAppend(ptr, "template");
    const GameObject* original = nullptr;
    std::string placeholderName = "GameObject";
    if (!t.is_string()) {
        Error(templatePointer, Expected("a template path", t));
    } else {
        const std::string path = t.get<std::string>();
        // "templates/enemies/Bat" gives "Bat". Without a slash rfind returns npos, and npos + 1
        // wraps to 0, which keeps the whole path.
        placeholderName = path.substr(path.rfind('/') + 1);
        std::string failure;
        if (!ExtensionOf(path).empty()) {
            failure = "name a template by its path without extension: " + Quoted(path);
        } else if (Entry* e = loader_.LoadJsonAsset(path, failure)) {
            // Recorded before the state is judged, so that a failed template's errors are passed
            // on too.
            Depends(path);
            // Either state means this template is further up the chain of loads now running, so a
            // clone would copy an unfinished tree.
            if (e->state == Entry::State::Building || e->state == Entry::State::Resolving) {
                failure = CycleMessage(path);
            } else if (e->state == Entry::State::Failed) {
                failure = e->failure;
            } else if (e->kind != Entry::Kind::Template) {
                failure = Quoted(path) + " is a data asset, not a template";
            } else {
                original = dynamic_cast<const GameObject*>(e->object.get());
            }
        } else if (failure.rfind("missing file", 0) == 0) {
            failure = "missing template " + Quoted(path);
        }
        if (original == nullptr) Error(templatePointer, failure);
    }

    GameObject* instance = nullptr;
    if (original != nullptr) {
        CloneMap map;
        instance = CloneTree(*original, *scene_, map);
        Attach(*instance, parent);
    } else {
        // A stand-in keeps the file's other paths resolvable; the load fails anyway.
        instance = Create(placeholderName, parent);
    }
    if (const auto it = j.find("name"); it != j.end()) {
        if (it->is_string()) {
            instance->SetName(it->get<std::string>());
        } else {
            Error(JsonPointerAppend(ptr, "name"), Expected("a name string", *it));
        }
    }
    ApplyProperties(*instance, j, ptr);
    if (const auto it = j.find("overrides"); it != j.end()) {
        const std::string at = JsonPointerAppend(ptr, "overrides");
        if (!it->is_array()) {
            // Without the template, the override paths would not be found, and each would add an
            // error that only follows from the first.
            Error(at, Expected("an array of overrides", *it));
        } else if (original != nullptr) {
            for (std::size_t i = 0; i < it->size(); ++i) {
                ApplyOverride(*instance, (*it)[i], JsonPointerAppend(at, i));
            }
        }
    }
    BuildComponentsAndChildren(*instance, j, ptr);
    return instance;
}

// For an instance, these entries are added to what the template brought. Field values only join
// pending_, with an object's own components ahead of those in its children. A child may itself be
// a template instance, since BuildObject decides that anew.
void ContentLoader::File::BuildComponentsAndChildren(GameObject& go, const json& j,
                                                     const std::string& ptr) {
    if (const auto it = j.find("components"); it != j.end()) {
        const std::string at = JsonPointerAppend(ptr, "components");
        if (!it->is_array()) {
            Error(at, Expected("an array of components", *it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                BuildComponent(go, (*it)[i], JsonPointerAppend(at, i));
            }
        }
    }
    if (const auto it = j.find("children"); it != j.end()) {
        const std::string at = JsonPointerAppend(ptr, "children");
        if (!it->is_array()) {
            Error(at, Expected("an array of objects", *it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                BuildObject((*it)[i], JsonPointerAppend(at, i), &go.transform());
            }
        }
    }
}

// Turns a type name into a component type that can be created, or reports why not and returns
// null. BuildComponent and ApplyOverride share it, so an override cannot name an abstract type or
// the Transform either.
const TypeInfo* ContentLoader::File::ComponentType(const json& j, const std::string& ptr) {
    if (!j.is_string()) {
        Error(ptr, Expected("a component type name", j));
        return nullptr;
    }
    const std::string name = j.get<std::string>();
    if (name == "Transform") {
        Error(ptr, "the Transform is set through the object's \"transform\"");
        return nullptr;
    }
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) {
        Error(ptr, "unknown component type " + Quoted(name));
        return nullptr;
    }
    if (type->kind == TypeInfo::Kind::Abstract) {
        Error(ptr, Quoted(name) + " is an abstract component type");
        return nullptr;
    }
    if (type->kind != TypeInfo::Kind::Component) {
        Error(ptr, Quoted(name) + " is not a component type");
        return nullptr;
    }
    return type;
}

// Adds the component with its defaults and queues its "fields" for phase two, because a field may
// refer to an object later in the file. "enabled" refers to nothing and applies at once.
void ContentLoader::File::BuildComponent(GameObject& go, const json& j, const std::string& ptr) {
    if (!j.is_object()) {
        Error(ptr, Expected("a component object", j));
        return;
    }
    CheckKeys(j, ptr, {"type", "enabled", "fields"}, "a component");
    const auto typeIt = j.find("type");
    if (typeIt == j.end()) {
        Error(ptr, "missing \"type\"");
        return;
    }
    const TypeInfo* type = ComponentType(*typeIt, JsonPointerAppend(ptr, "type"));
    if (type == nullptr) return;
    std::unique_ptr<Object> made = type->Create();
    // The static_cast is valid because ComponentType lets only concrete component types through.
    // Ownership passes to the object, and c is kept just for the steps below.
    Component* c =
        go.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    if (const auto it = j.find("enabled"); it != j.end()) {
        ApplyEnabled(*c, *it, JsonPointerAppend(ptr, "enabled"));
    }
    if (const auto it = j.find("fields"); it != j.end()) {
        pending_.push_back({Ref<Component>(c), type, &*it, JsonPointerAppend(ptr, "fields")});
    }
}

void ContentLoader::File::ApplyEnabled(Component& c, const json& j, const std::string& ptr) {
    auto* behaviour = dynamic_cast<Behaviour*>(&c);
    if (behaviour == nullptr) {
        Error(ptr, "\"enabled\" applies to Behaviour components only");
    } else if (!j.is_boolean()) {
        Error(ptr, Expected("a boolean", j));
    } else {
        behaviour->SetEnabled(j.get<bool>());
    }
}

// Changes one object, and optionally one of its components, in a fresh template instance. "path"
// is required and starts below the instance root, with "" naming the root itself. When "component"
// is given, "index" picks among the matching ones, and "enabled" and "fields" go to the one found.
// Name and properties apply to the object in either case, even when the component was not found.
void ContentLoader::File::ApplyOverride(GameObject& instance, const json& j,
                                        const std::string& ptr) {
    if (!j.is_object()) {
        Error(ptr, Expected("an override object", j));
        return;
    }
    CheckKeys(j, ptr,
              {"path", "component", "index", "fields", "enabled", "name", "tag", "layer", "active",
               "transform"},
              "an override");
    const auto pathIt = j.find("path");
    if (pathIt == j.end() || !pathIt->is_string()) {
        Error(pathIt == j.end() ? ptr : JsonPointerAppend(ptr, "path"),
              pathIt == j.end() ? "missing \"path\"" : Expected("a path string", *pathIt));
        return;
    }
    const std::string path = pathIt->get<std::string>();
    GameObject* target = &instance;
    if (!path.empty()) {
        Transform* t = instance.transform().Find(path);
        if (t == nullptr) {
            Error(JsonPointerAppend(ptr, "path"),
                  "no object at path " + Quoted(path) + " in the template instance");
            return;
        }
        target = &t->gameObject();
    }
    if (const auto it = j.find("component"); it != j.end()) {
        const TypeInfo* type = ComponentType(*it, JsonPointerAppend(ptr, "component"));
        int index = 0;
        if (const auto i = j.find("index"); i != j.end()) {
            // Read as 64 bits and limited to 1000000 first, so that the narrowing to int below
            // cannot overflow.
            if (!i->is_number_integer() || i->get<std::int64_t>() < 0 ||
                i->get<std::int64_t>() > 1000000) {
                Error(JsonPointerAppend(ptr, "index"), Expected("an index >= 0", *i));
                type = nullptr;
            } else {
                index = i->get<int>();
            }
        }
        if (type != nullptr) {
            Component* found = nullptr;
            int seen = 0;
            for (const auto& c : target->components()) {
                // seen++ runs only for a match, so index counts matching components alone: with
                // components A, B, A and type A, index 1 picks the third.
                if (type->IsInstance(*c) && seen++ == index) {
                    found = c.get();
                    break;
                }
            }
            if (found == nullptr) {
                Error(JsonPointerAppend(ptr, "component"),
                      "no " + type->name + (index > 0 ? " #" + std::to_string(index) : "") +
                          " on " + Quoted(path));
            } else {
                if (const auto e = j.find("enabled"); e != j.end()) {
                    ApplyEnabled(*found, *e, JsonPointerAppend(ptr, "enabled"));
                }
                if (const auto f = j.find("fields"); f != j.end()) {
                    // Queued like a new component's fields, so an override may refer to children
                    // that the instance adds only afterwards.
                    pending_.push_back(
                        {Ref<Component>(found), type, &*f, JsonPointerAppend(ptr, "fields")});
                }
            }
        }
    } else {
        for (const char* key : {"index", "fields", "enabled"}) {
            if (j.contains(key)) {
                Error(JsonPointerAppend(ptr, key),
                      Quoted(key) + " needs a \"component\" in the override");
            }
        }
    }
    if (const auto it = j.find("name"); it != j.end()) {
        if (it->is_string()) {
            target->SetName(it->get<std::string>());
        } else {
            Error(JsonPointerAppend(ptr, "name"), Expected("a name string", *it));
        }
    }
    ApplyProperties(*target, j, ptr);
}

// Applies the keys that objects, instances and overrides share. An absent key leaves the current
// value, which for an instance is what the template set; a wrong tag, layer or active value is
// reported and changes nothing. Tags and layer names come from the project settings, which must be
// loaded before this runs.
void ContentLoader::File::ApplyProperties(GameObject& go, const json& j, const std::string& ptr) {
    if (const auto it = j.find("tag"); it != j.end()) {
        const std::string at = JsonPointerAppend(ptr, "tag");
        if (!it->is_string()) {
            Error(at, Expected("a tag name", *it));
        } else if (!ProjectSettings::HasTag(it->get<std::string>())) {
            Error(at, "unknown tag " + Quoted(it->get<std::string>()) +
                          " (tags are listed in project.json)");
        } else {
            go.SetTag(it->get<std::string>());
        }
    }
    if (const auto it = j.find("layer"); it != j.end()) {
        const std::string at = JsonPointerAppend(ptr, "layer");
        if (it->is_string()) {
            const int layer = LayerMask::NameToLayer(it->get<std::string>());
            if (layer < 0) {
                Error(at, "unknown layer " + Quoted(it->get<std::string>()) +
                              " (layers are named in project.json)");
            } else {
                go.SetLayer(layer);
            }
        } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0 &&
                   it->get<std::int64_t>() < LayerMask::kLayerCount) {
            go.SetLayer(it->get<int>());
        } else {
            Error(at, Expected("a layer name or number 0..31", *it));
        }
    }
    if (const auto it = j.find("active"); it != j.end()) {
        if (it->is_boolean()) {
            go.SetActive(it->get<bool>());
        } else {
            Error(JsonPointerAppend(ptr, "active"), Expected("a boolean", *it));
        }
    }
    if (const auto it = j.find("transform"); it != j.end()) {
        ApplyTransform(go.transform(), *it, JsonPointerAppend(ptr, "transform"));
    }
}

// Reads each part into a copy of the current local value and writes it back, so parts left out
// keep what the object or its template had.
void ContentLoader::File::ApplyTransform(Transform& t, const json& j, const std::string& ptr) {
    if (!j.is_object()) {
        Error(ptr, Expected("an object with position, rotation and scale", j));
        return;
    }
    CheckKeys(j, ptr, {"position", "rotation", "scale"}, "a transform");
    if (const auto it = j.find("position"); it != j.end()) {
        Vector3 p = t.localPosition();
        FieldCodec<Vector3>::Read(p, *it, *this, JsonPointerAppend(ptr, "position"));
        t.SetLocalPosition(p);
    }
    if (const auto it = j.find("rotation"); it != j.end()) {
        Quaternion q = t.localRotation();
        FieldCodec<Quaternion>::Read(q, *it, *this, JsonPointerAppend(ptr, "rotation"));
        t.SetLocalRotation(q);
    }
    if (const auto it = j.find("scale"); it != j.end()) {
        Vector3 s = t.localScale();
        const std::string at = JsonPointerAppend(ptr, "scale");
        FieldCodec<Vector3>::Read(s, *it, *this, at);
        // Clamped does nothing without a scope, so one is opened here to give it the file and
        // pointer. It keeps references to both strings, which must outlive it.
        ContentBudget::Scope scope(loader_, file_, at);
        float* axes[] = {&s.x, &s.y, &s.z};
        for (int i = 0; i < 3; ++i) {
            float& v = *axes[i];
            if (std::fabs(v) <= ContentBudget::kMaxScale) continue;
            // With y at -2500, the note names "/1" below the scale and y becomes -1000; copysign
            // keeps the sign, and with it any mirroring.
            ContentBudget::Clamped(JsonPointerAppend("", static_cast<std::size_t>(i)),
                                   "scale beyond the engine's budget of " +
                                       std::to_string(ContentBudget::kMaxScale) +
                                       "; clamped to it");
            v = std::copysign(ContentBudget::kMaxScale, v);
        }
        t.SetLocalScale(s);
    }
}

// Reads the queue in the order it was filled, so when two overrides set the same field the later
// one wins. Reading a reference may load further assets, each with a File and a queue of its own.
void ContentLoader::File::ResolveFields() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Pending& p = pending_[i];
        Component* c = p.component.get();
        if (c == nullptr) continue;
        void* instance = p.type->InstanceOf(*c);
        p.type->ReadFields(instance, *p.fields, *this, p.pointer);
        // The hooks run once the component's fields have all been read, so they see the final
        // values. The scope places any clamp they report under this component's fields.
        if (!p.type->afterRead.empty()) {
            ContentBudget::Scope scope(loader_, file_, p.pointer);
            for (const auto& hook : p.type->afterRead)
                hook(instance);
        }
    }
    pending_.clear();
}

// Makes the same choice as File::Warn, but adds the error to the loader's list only. In the
// content check a clamp alone thus does not mark its template as failed, while a scene still
// fails, since LoadSceneFile counts the whole list.
void ContentLoader::AddBudgetNote(ContentError note) {
    if (warningsAreErrors_) {
        AddError(std::move(note));
        return;
    }
    std::fprintf(stderr, "warning: %s\n", note.ToString().c_str());
}

// In a template, paths start below the root, so "" and "." mean the root itself. In a scene the
// first segment names a root: "Level/Door/Handle" looks for "Door/Handle" under a root called
// "Level". Null means that nothing matched.
GameObject* ContentLoader::File::FindPath(const std::string& path) const {
    if (roots_.empty()) return nullptr;
    if (kind_ == Kind::Template) {
        if (path.empty() || path == ".") return roots_.front();
        Transform* t = roots_.front()->transform().Find(path);
        return t != nullptr ? &t->gameObject() : nullptr;
    }
    const std::size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    // Roots may share a name: when the rest of the path is not found under one, the next is tried.
    for (GameObject* root : roots_) {
        if (root->name() != head) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) {
            return &t->gameObject();
        }
    }
    return nullptr;
}

// Turns the object found into what the field wants: the object itself, its Transform, or a
// component chosen by index. A field that wants an asset cannot be served by an object path and
// ends in the error after the switch.
Object* ContentLoader::File::Pick(GameObject& go, const std::string& where, int index,
                                  const RefTarget& target, const std::string& pointer) {
    switch (target.kind) {
        case RefTarget::Kind::GameObject:
            return &go;
        case RefTarget::Kind::Transform:
            return &go.transform();
        case RefTarget::Kind::Component:
            if (Object* found = target.pick(go, index)) return found;
            Error(pointer, "dangling reference: no " + target.typeName +
                               (index > 0 ? " #" + std::to_string(index) : "") + " on " + where);
            return nullptr;
        case RefTarget::Kind::Asset:
            break;
    }
    Error(pointer, "a " + target.typeName + " is an asset: reference it with {\"asset\": path}");
    return nullptr;
}

// Searches only the file being read; an object of another file is reached through an asset
// reference.
Object* ContentLoader::File::ResolvePath(const std::string& path, int index,
                                         const RefTarget& target, const std::string& pointer) {
    if (kind_ == Kind::DataAsset) {
        Error(pointer, "a data asset has no objects to reference: use {\"asset\": path}");
        return nullptr;
    }
    GameObject* go = FindPath(path);
    if (go == nullptr) {
        Error(pointer, "dangling reference: no object at path " + Quoted(path));
        return nullptr;
    }
    return Pick(*go, Quoted(path), index, target, pointer);
}

// Loads the asset a field refers to and checks that it fits the field; null means an error was
// reported at pointer. Unlike BuildInstance, it accepts a template that is still loading once its
// root exists, since a reference does not need the finished contents. Two templates may therefore
// refer to each other, though neither may contain the other.
Object* ContentLoader::File::ResolveAsset(const std::string& path, int index,
                                          const RefTarget& target, const std::string& pointer) {
    using Entry = AssetCache::Entry;
    std::string failure;
    Entry* e = nullptr;
    if (ExtensionOf(path).empty()) {
        e = loader_.LoadJsonAsset(path, failure);
        if (e == nullptr && failure.rfind("missing file", 0) == 0) {
            failure = "missing asset " + Quoted(path);
        }
    } else {
        e = loader_.LoadBinaryAsset(path, failure);
    }
    if (e == nullptr) {
        Error(pointer, failure);
        return nullptr;
    }
    Depends(path);
    if (e->state == Entry::State::Failed) {
        Error(pointer, e->failure);
        return nullptr;
    }
    if (!e->standIn.empty()) Warn(pointer, e->standIn);
    Object* asset = e->object.get();
    if (asset == nullptr) {
        // A template whose root is still being made references itself through an instance.
        Error(pointer, CycleMessage(path));
        return nullptr;
    }
    if (e->kind == Entry::Kind::Template) {
        auto* root = static_cast<GameObject*>(asset);
        switch (target.kind) {
            case RefTarget::Kind::GameObject:
                return root;
            case RefTarget::Kind::Transform:
                return &root->transform();
            case RefTarget::Kind::Component:
                if (Object* found = target.pick(*root, index)) return found;
                Error(pointer, "template " + Quoted(path) + " has no " + target.typeName +
                                   (index > 0 ? " #" + std::to_string(index) : "") +
                                   " on its root");
                return nullptr;
            case RefTarget::Kind::Asset:
                break;
        }
        Error(pointer, Quoted(path) + " is a template, not a " + target.typeName);
        return nullptr;
    }
    // Objects and transforms come only from templates, so a data or binary asset cannot serve such
    // a field, and the message then asks for a "template". For the other kinds accepts decides.
    if (target.kind == RefTarget::Kind::GameObject || target.kind == RefTarget::Kind::Transform ||
        !target.accepts(*asset)) {
        Error(pointer, Quoted(path) + " is a " + TypeNameOf(typeid(*asset)) + ", not a " +
                           (target.kind == RefTarget::Kind::Asset ||
                                    target.kind == RefTarget::Kind::Component
                                ? target.typeName
                                : std::string("template")));
        return nullptr;
    }
    return asset;
}

}  // namespace engine
