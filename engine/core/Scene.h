#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: a name and the root objects it owns. The asset scene holds templates and
// objects under construction; nothing in it is ever active.
class Scene {
public:
    Scene(std::string name, bool live);
    // Engine: a scene under construction is not live; it turns live once built.
    void SetLive(bool live) { live_ = live; }
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Unique for the whole run: a later scene never gets the handle of an earlier one, even at
    // the same address.
    std::uint64_t handle() const { return handle_; }
    // False for the asset scene: its objects never run hooks.
    bool live() const { return live_; }
    bool isLoaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }

    std::size_t rootCount() const { return roots_.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;

    // Engine internals: ownership of root objects.
    void AdoptRoot(std::unique_ptr<GameObject> root, std::size_t index = SIZE_MAX);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject& root);
    std::size_t IndexOfRoot(const GameObject& root) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    std::string name_;
    std::uint64_t handle_;
    bool live_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
