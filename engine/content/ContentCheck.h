#pragma once

#include <string>
#include <vector>

#include "engine/content/ContentError.h"

namespace engine {

// Loads project.json (which becomes the current project settings; its first scene must exist),
// every scene under scenes/, every template under templates/ and every JSON resource under
// resources/ of a content root, with full reference resolution and no hook running, then
// destroys what it built. Returns every error, sorted by file, then pointer; empty when the
// content is clean.
std::vector<ContentError> CheckContent(const std::string& root);

}  // namespace engine
