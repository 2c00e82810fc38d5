#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/AssetCache.h"
#include "engine/content/ContentError.h"

namespace engine {

class GameObject;
class Object;
class Scene;

// One loading session over a content root: builds scenes, templates and data assets from their
// JSON files, resolves every reference, and collects every error it meets (it never stops at
// the first). Objects are built where no hook runs; templates and assets go to the cache.
class ContentLoader {
public:
    ContentLoader(std::filesystem::path root, AssetCache& cache, std::vector<ContentError>& errors);
    ~ContentLoader();
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // Builds scenes/<name>.json as roots of scene. A live scene receives the roots only once
    // all are built, and they are activated then. On any error (in the scene or in what it
    // uses) nothing of the scene remains and the result is false.
    bool LoadScene(const std::string& name, Scene& scene);
    // The same for a scene file given by its path relative to the root ("scenes/A.json").
    bool LoadSceneFile(const std::string& file, Scene& scene);

    // The asset at a path relative to the root: without extension a JSON file (a template's
    // root object or a data asset), with one a binary asset through its loader. Null when it
    // cannot be loaded; the reasons are in the errors.
    Object* LoadAsset(const std::string& path);

    // True for a relative path without "..", a leading '/' or backslashes (the string only).
    static bool IsSafeRelative(const std::string& path);
    // Checks an asset path (relative, no "..", no leading '/', no backslash) and that the file
    // it names stays inside root, symbolic links followed. On success absolute is set; on
    // failure error says why.
    static bool ResolvePath(const std::filesystem::path& root, const std::string& relative,
                            std::filesystem::path& absolute, std::string& error);

    // Whether warnings (content a run can go on without) are collected as errors, as the
    // content checker wants; otherwise they are printed on standard error. Off by default.
    void SetWarningsAreErrors(bool value) { warningsAreErrors_ = value; }
    // ContentBudget: a value of a file being loaded was clamped; a warning as above.
    void AddBudgetNote(ContentError note);

    // Number of errors collected so far.
    std::size_t errorCount() const { return errors_.size(); }

    class File;

private:
    friend class File;

    // The cache entry of a JSON asset (path without extension), loading it when needed; null
    // when the path is unsafe or the file is missing (failure says why).
    AssetCache::Entry* LoadJsonAsset(const std::string& path, std::string& failure);
    AssetCache::Entry* LoadBinaryAsset(const std::string& path, std::string& failure);
    // Appends the stored errors of a failed asset and of what it depends on, once per session.
    void Touch(const std::string& path);
    void AddError(ContentError error) { errors_.push_back(std::move(error)); }

    std::filesystem::path root_;
    AssetCache& cache_;
    std::vector<ContentError>& errors_;
    std::set<std::string> touched_;
    // Templates being built, outermost first, for cycle messages.
    std::vector<std::string> building_;
    bool warningsAreErrors_ = false;
};

}  // namespace engine
