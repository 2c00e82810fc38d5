#pragma once

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class GraphicRaycaster;

// The order the interface draws in, shared by drawing and ray casting: root canvases and
// canvases that override sorting, by sorting order (ties in the order they were enabled), each
// in hierarchy order. Graphics under a disabled canvas, on inactive objects or disabled are
// left out.
class UiDrawOrder {
public:
    struct Entry {
        Graphic* graphic = nullptr;
        // The canvas the graphic sorts with (a root or an overriding canvas) and its root.
        Canvas* group = nullptr;
        Canvas* root = nullptr;
        // The nearest canvas with a ray caster, which answers for this graphic, or null.
        GraphicRaycaster* raycaster = nullptr;
        int sortingOrder = 0;
        // Position in the draw order, back (0) to front.
        int depth = 0;
        // The canvas groups' alpha and pointer blocking above the graphic.
        float alpha = 1.0f;
        bool blocksRaycasts = true;
        // Internal: hierarchy sequence for stable ordering.
        int sequence = 0;
    };

    // Fills out (cleared first; its capacity reused) in draw order.
    static void Collect(std::vector<Entry>& out);
};

}  // namespace engine
