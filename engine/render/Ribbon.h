#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/DrawList.h"

namespace engine {

// Builds camera-facing strips through world points for lines and trails: width across the view,
// u running 0..1 along the length and v 0..1 across, colours per point.
class Ribbon {
public:
    struct Point {
        Vector3 position;
        float width = 1.0f;
        Color color = Color::White();
    };

    // Appends the strip's vertices and triangles (indices absolute into list.vertices). A loop
    // joins the last point back to the first. With cornerVertices 0 the joins are mitred,
    // otherwise rounded with that many extra vertices per join. Fewer than two points (or
    // all at one place) append nothing.
    static void Build(const std::vector<Point>& points, bool loop, int cornerVertices,
                      Vector3 viewForward, DrawList& list);

    // Working lists of Build, kept by a caller that builds every frame so that it allocates
    // only while they grow.
    struct Scratch {
        std::vector<Point> points;
        std::vector<float> u;
        std::vector<Vector3> dirs;
    };
    static void Build(const std::vector<Point>& points, bool loop, int cornerVertices,
                      Vector3 viewForward, DrawList& list, Scratch& scratch);
};

}  // namespace engine
