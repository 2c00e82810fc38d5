#pragma once

#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiDrawOrder.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class UiGlBackend;

// The interface's frame step: lays out every canvas at the render step (windowed or not, so
// ray casts see current rects), then, where there are pixels, builds the interface's geometry
// and draws it over the 3D picture as the render module's overlay.
class UiModule final : public EngineModule, public RenderOverlay {
public:
    UiModule();
    ~UiModule() override;

    void Render() override;
    void Shutdown() override;
    void DrawOverlay(int width, int height) override;

    // Lays out every canvas and fills geometry with the interface in draw order, using order
    // as scratch. What the draw step does before it submits (benchmarks call it directly).
    static void Build(UiGeometry& geometry, std::vector<UiDrawOrder::Entry>& order);

    // The geometry of the last frame drawn, and its draw calls.
    const UiGeometry& geometry() const { return geometry_; }
    std::size_t lastDrawCalls() const { return drawCalls_; }

private:
    UiGeometry geometry_;
    std::vector<UiDrawOrder::Entry> order_;
    std::unique_ptr<UiGlBackend> backend_;
    bool backendFailed_ = false;
    std::size_t drawCalls_ = 0;
};

}  // namespace engine
