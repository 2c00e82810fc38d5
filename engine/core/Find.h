#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

// Every component of type T on objects active in the loaded scenes, in hierarchy order; those
// on inactive objects too on request.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* scene : SceneManager::loadedScenes()) {
        for (const auto& root : scene->roots()) {
            for (T* t : root->GetComponentsInChildren<T>(includeInactive))
                out.push_back(t);
        }
    }
    return out;
}

// The first component of type T in the loaded scenes, or null.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* scene : SceneManager::loadedScenes()) {
        for (const auto& root : scene->roots()) {
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        }
    }
    return nullptr;
}

}  // namespace engine
