/*
 * Replaces the active scene by name and keeps a persistent and an asset scene beside it. LoadScene
 * and LoadSceneAsync only record a request; ProcessPendingLoads carries it out through
 * LoadSceneNow. That call empties the old scene, lets the installed builder fill a new one,
 * activates its roots and raises sceneLoaded. All state sits in one function-local State.
 */
#include "engine/core/SceneManager.h"

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Destroy.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Passes.h"
#include "engine/core/Time.h"

namespace engine {

Event<Scene&> SceneManager::sceneLoaded;

namespace {

struct State {
    // Never null: loading, creating and resetting each put a new scene in its place.
    std::unique_ptr<Scene> active = std::make_unique<Scene>("", true);
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> assets = std::make_unique<Scene>("Assets", false);
    SceneBuilder builder;
    std::string pendingName;
    bool pending = false;
    std::string asyncName;
    std::shared_ptr<AsyncOperation> asyncOp;
    // Frame the request counts as made in; the load runs once frameCount is past it.
    std::int64_t asyncRequestFrame = 0;
    std::string lastFailed;
};

State& S() {
    static State state;
    return state;
}

void DestroyAllRoots(Scene& scene) {
    // Loops until the scene is empty instead of walking a copy, so roots added during destruction
    // go too. It ends only because DestroyTree takes the root out of the scene.
    while (scene.rootCount() > 0) {
        GameObject* root = scene.roots().back().get();
        DestroyQueue::DestroyTree(*root);
    }
}

}  // namespace

void SceneManager::LoadScene(const std::string& name) {
    // A later request before the load runs overwrites the name, so the last one wins.
    S().pendingName = name;
    S().pending = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    S().asyncName = name;
    S().asyncOp = op;
    // Requested between frames, the next frame counts as the one it was requested in.
    S().asyncRequestFrame = Time::frameCount() + (Engine::inFrame() ? 0 : 1);
    return op;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    State& s = S();
    DestroyAllRoots(*s.active);
    // Built as not live and kept apart: while the builder runs, GetActiveScene still returns the
    // old, emptied scene.
    auto scene = std::make_unique<Scene>(name, false);
    const bool ok = s.builder ? s.builder(name, *scene) : false;
    if (!s.builder)
        std::fprintf(stderr, "scene \"%s\": no scene builder installed\n", name.c_str());
    if (!ok) {
        // On failure the empty replacement keeps isLoaded() false, and sceneLoaded is not raised.
        s.lastFailed = name;
        // The failed scene is never started; an empty one takes its place.
        s.active = std::make_unique<Scene>(name, true);
        Passes::MarkDirty();
        return false;
    }
    s.lastFailed.clear();
    s.active = std::move(scene);
    s.active->SetLive(true);
    s.active->SetLoaded(true);
    Passes::MarkDirty();
    // Every root is in place before the first Awake, so Awake can find any object.
    std::vector<Ref<GameObject>> roots;
    for (const auto& r : s.active->roots())
        roots.emplace_back(r.get());
    // Activating one root may destroy another or change the root list, so the loop walks its own
    // references and skips those that read null.
    for (const Ref<GameObject>& r : roots) {
        if (GameObject* g = r.get()) g->RefreshActivation();
    }
    sceneLoaded.Invoke(*s.active);
    return true;
}

Scene& SceneManager::GetActiveScene() {
    return *S().active;
}

Scene& SceneManager::assetScene() {
    return *S().assets;
}

Scene& SceneManager::persistentScene() {
    State& s = S();
    // Created on first need, so loadedScenes lists it only from then on.
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
        s.persistent->SetLoaded(true);
    }
    return *s.persistent;
}

std::vector<Scene*> SceneManager::loadedScenes() {
    State& s = S();
    std::vector<Scene*> out{s.active.get()};
    if (s.persistent) out.push_back(s.persistent.get());
    return out;
}

void SceneManager::DontDestroyOnLoad(GameObject& root) {
    if (root.transform().parent() != nullptr) {
        std::fputs("DontDestroyOnLoad: only root objects can be kept across loads\n", stderr);
        return;
    }
    Scene* from = root.scene();
    Scene& to = persistentScene();
    if (from == &to || from == nullptr) return;
    std::unique_ptr<GameObject> owned = from->ReleaseRoot(root);
    if (owned == nullptr) return;
    to.AdoptRoot(std::move(owned));
    // The former scene may not have been live, so activation is worked out again in the new one.
    root.RefreshActivation();
}

Scene& SceneManager::CreateScene(const std::string& name) {
    State& s = S();
    DestroyAllRoots(*s.active);
    s.active = std::make_unique<Scene>(name, true);
    s.active->SetLoaded(true);
    Passes::MarkDirty();
    return *s.active;
}

void SceneManager::SetSceneBuilder(SceneBuilder builder) {
    S().builder = std::move(builder);
}

void SceneManager::ProcessPendingLoads() {
    State& s = S();
    if (s.pending) {
        // Cleared, and the name copied, before loading: a LoadScene made while the new scene
        // starts then stays pending for the next call.
        s.pending = false;
        const std::string name = s.pendingName;
        if (!LoadSceneNow(name)) Application::Quit(2);
    }
    // An async load requested during frame 10 is skipped at the end of frame 10 (10 > 10 fails)
    // and runs at the end of frame 11.
    if (s.asyncOp && Time::frameCount() > s.asyncRequestFrame) {
        // Taken out of the state first, so a LoadSceneAsync made during this load can store its
        // own operation.
        std::shared_ptr<AsyncOperation> op = std::move(s.asyncOp);
        const std::string name = s.asyncName;
        s.asyncOp.reset();
        if (!LoadSceneNow(name)) Application::Quit(2);
        op->done_ = true;
        op->completed.Invoke();
    }
}

bool SceneManager::HasPendingLoad() {
    return S().pending || S().asyncOp != nullptr;
}

const std::string& SceneManager::lastFailedScene() {
    return S().lastFailed;
}

void SceneManager::Reset() {
    State& s = S();
    // Objects are destroyed through the queue before their scenes are replaced. The installed
    // builder is kept.
    DestroyAllRoots(*s.active);
    if (s.persistent) DestroyAllRoots(*s.persistent);
    DestroyAllRoots(*s.assets);
    s.active = std::make_unique<Scene>("", true);
    s.persistent.reset();
    s.pending = false;
    s.asyncOp.reset();
    s.lastFailed.clear();
    sceneLoaded.Clear();
    Passes::MarkDirty();
}

}  // namespace engine
