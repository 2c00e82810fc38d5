#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/GameObject.h"

namespace engine {

// Loads templates and data assets by path under content/resources/, without extension
// ("RecoveredFX/Explosion" is content/resources/RecoveredFX/Explosion.json). Each loads once
// and stays cached; templates are inactive trees to copy with Instantiate.
class Resources {
public:
    // T is GameObject (the template's root), a component type (on the root) or a data-asset
    // type. Null when the file is missing, has errors, is of another kind, or the path is
    // unsafe.
    template <class T>
    static T* Load(const std::string& path) {
        std::vector<ContentError> ignored;
        return LoadWithErrors<T>(path, ignored);
    }

    // Load, with the reasons of a failure appended to errors.
    template <class T>
    static T* LoadWithErrors(const std::string& path, std::vector<ContentError>& errors) {
        Object* asset = LoadWithErrors(path, errors);
        if (asset == nullptr) return nullptr;
        T* out = nullptr;
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>) {
            if (auto* root = dynamic_cast<GameObject*>(asset)) out = root->GetComponent<T>();
        } else if constexpr (std::is_same_v<T, Transform>) {
            if (auto* root = dynamic_cast<GameObject*>(asset)) out = &root->transform();
        } else {
            out = dynamic_cast<T*>(asset);
        }
        if (out == nullptr) WrongKind(path, NameOf(typeid(T)), errors);
        return out;
    }

    // The template root (a GameObject) or data asset at path; null (with errors) on failure.
    static Object* LoadWithErrors(const std::string& path, std::vector<ContentError>& errors);

private:
    static void WrongKind(const std::string& path, const std::string& wanted,
                          std::vector<ContentError>& errors);
    static std::string NameOf(const std::type_info& type);
};

}  // namespace engine
