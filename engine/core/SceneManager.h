#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class GameObject;
class Component;

// Progress of an asynchronous scene load; isDone turns true on a later frame.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // Raised once when the load has finished.
    Event<> completed;

private:
    friend class SceneManager;
    bool done_ = false;
};

// Builds a scene's objects from its name; returns false (with a message printed) when the
// scene cannot be loaded. The content layer installs it.
using SceneBuilder = std::function<bool(const std::string& name, Scene& scene)>;

// Loaded scenes, the active one, the persistent one, and loading by name at the end of a frame.
class SceneManager {
public:
    // Requests a single-mode load at the end of this frame: every object not kept across loads
    // is destroyed, then the scene is built, activated and announced.
    static void LoadScene(const std::string& name);
    // Like LoadScene, but the load finishes at the end of the next frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Loads now; the engine uses it for the first scene. False when the scene failed to load.
    static bool LoadSceneNow(const std::string& name);

    static Scene& GetActiveScene();
    static Scene& assetScene();
    static Scene& persistentScene();
    // Loaded live scenes in update order: the active scene, then the persistent one.
    static std::vector<Scene*> loadedScenes();

    // Keeps a root object (and its subtree) across scene loads.
    static void DontDestroyOnLoad(GameObject& root);
    // Makes an empty active scene without loading content (tests and tools).
    static Scene& CreateScene(const std::string& name);

    // Raised after a scene has been built and its objects have run Awake and OnEnable.
    static Event<Scene&> sceneLoaded;

    static void SetSceneBuilder(SceneBuilder builder);
    // Engine: runs a pending load; called at the end of the frame.
    static void ProcessPendingLoads();
    static bool HasPendingLoad();
    // Name of the scene whose load failed last, empty when none did.
    static const std::string& lastFailedScene();
    static void Reset();
};

// Moves an object's whole hierarchy across scene loads (it must be a root object).
inline void DontDestroyOnLoad(GameObject& root) {
    SceneManager::DontDestroyOnLoad(root);
}

}  // namespace engine
