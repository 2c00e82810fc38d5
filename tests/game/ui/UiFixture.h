#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/session/RecoverySession.h"
#include "game/ui/RecoveredResultPanel.h"
#include "testing/Harness.h"

namespace uitest {

// A preference file named after the process and the test, removed before and after.
inline std::string TempPrefs(const std::string& tag) {
    return "/tmp/burrow-ui-" + std::to_string(getpid()) + "-" + tag + ".db";
}

inline void RemovePrefs(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

// The object at a path from the active scene's roots ("Canvas/HUDPanel"), inactive ones
// included; null when missing.
inline engine::GameObject* At(const std::string& path) {
    std::size_t start = 0;
    engine::GameObject* current = nullptr;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::GameObject* next = nullptr;
        if (current == nullptr) {
            for (const auto& root : engine::SceneManager::GetActiveScene().roots()) {
                if (root->name() == name) next = root.get();
            }
        } else {
            for (std::size_t i = 0; i < current->childCount() && next == nullptr; ++i) {
                if (current->child(i).name() == name) next = &current->child(i);
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return current;
}

// Whether a result panel (or any panel) at path is on screen.
inline bool Shown(const std::string& path) {
    engine::GameObject* go = At(path);
    if (go == nullptr) return false;
    if (auto* p = go->GetComponent<game::RecoveredResultPanel>()) return p->visible;
    return go->activeInHierarchy();
}

}  // namespace uitest
