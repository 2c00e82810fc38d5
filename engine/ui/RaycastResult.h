#pragma once

#include "engine/core/GameObject.h"

namespace engine {

class GraphicRaycaster;

// One interface graphic under a screen point. Ray-cast-all lists them front to back: higher
// sorting order first, then the later-drawn first.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    GraphicRaycaster* module = nullptr;
    int sortingOrder = 0;
    // Draw position within its canvas; larger is drawn later (nearer the viewer).
    int depth = 0;
};

}  // namespace engine
