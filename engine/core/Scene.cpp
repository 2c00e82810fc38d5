/*
 * Holds a scene's root objects in sibling order and passes their ownership in and out. AdoptRoot
 * and ReleaseRoot move the unique_ptr, and both mark the passes dirty because the set of roots has
 * changed.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Passes.h"

namespace engine {

namespace {
std::uint64_t g_nextHandle = 1;
}

Scene::Scene(std::string name, bool live)
    : name_(std::move(name)), handle_(g_nextHandle++), live_(live) {}

Scene::~Scene() {
    // Destroys the roots last to first, an order the vector's own destructor does not promise.
    while (!roots_.empty())
        roots_.pop_back();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        out.push_back(r.get());
    return out;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> root, std::size_t index) {
    GameObject* raw = root.get();
    std::vector<GameObject*> stack{raw};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->InternalSetScene(this);
        for (std::size_t i = 0; i < g->transform().childCount(); ++i) {
            stack.push_back(&g->transform().GetChild(i).gameObject());
        }
    }
    // The default index SIZE_MAX is clamped to the list size, which appends: with 3 roots it
    // becomes 3.
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(root));
    Passes::MarkDirty();
}

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject& root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == &root) {
            std::unique_ptr<GameObject> out = std::move(*it);
            roots_.erase(it);
            Passes::MarkDirty();
            return out;
        }
    }
    return nullptr;
}

std::size_t Scene::IndexOfRoot(const GameObject& root) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].get() == &root) return i;
    }
    // The list size means not found, as it is never a valid index.
    return roots_.size();
}

}  // namespace engine
