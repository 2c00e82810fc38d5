#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"

namespace gametest {

// A shipped template's root object, loaded from the content root; fails the test when it does
// not load cleanly, and throws when there is nothing to return.
inline const engine::GameObject& ShippedTemplate(const std::string& path) {
    std::vector<engine::ContentError> errors;
    engine::ContentLoader loader(engine::Content::root(), engine::Content::cache(), errors);
    const auto* found = dynamic_cast<const engine::GameObject*>(loader.LoadAsset(path));
    EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    if (found == nullptr) throw std::runtime_error("no template " + path);
    return *found;
}

}  // namespace gametest
