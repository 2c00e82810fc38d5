#pragma once

// The level templates the shipped gameplay scene lists, in play order, so that level tests name
// a level by its template and find its index whatever order the list has.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/Harness.h"

namespace leveltest {

inline void CollectLevels(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_object()) {
        if (node.value("type", std::string()) == "LevelController" && node.contains("fields")) {
            for (const nlohmann::json& level : node["fields"].value("levels", nlohmann::json())) {
                const std::string asset = level.value("asset", std::string());
                out.push_back(asset.substr(asset.find_last_of('/') + 1));
            }
            return;
        }
        for (const auto& item : node.items())
            CollectLevels(item.value(), out);
    } else if (node.is_array()) {
        for (const nlohmann::json& item : node)
            CollectLevels(item, out);
    }
}

// Template names ("Level6") in the order the level controller plays them.
inline const std::vector<std::string>& ShippedLevels() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::ifstream in(testkit::Harness::DefaultContentRoot() + "/scenes/Gameplay.json");
        CollectLevels(nlohmann::json::parse(in, nullptr, false), out);
        return out;
    }();
    return names;
}

// The 0-based index of a listed template, or -1.
inline int ShippedLevelIndex(const std::string& name) {
    const std::vector<std::string>& names = ShippedLevels();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace leveltest
