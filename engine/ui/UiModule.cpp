/*
 * Lays out the interface, turns it into geometry and draws it over the 3D picture. Render does
 * layout alone; DrawOverlay calls Build, which has the graphics write themselves into the geometry
 * in collected order, then submits the result through a GL backend made when first needed. The
 * geometry and order buffers are members, handed to Build again for each frame.
 */
#include "engine/ui/UiModule.h"

#include <cstdio>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGlBackend.h"

namespace engine {

UiModule::UiModule() {
    RenderModule::SetOverlay(this);
}

UiModule::~UiModule() {
    RenderModule::SetOverlay(nullptr);
}

void UiModule::Render() {
    Canvas::ForceUpdateCanvases();
}

void UiModule::Shutdown() {
    backend_.reset();
    // Clearing the flag lets a later DrawOverlay try to create a backend again.
    backendFailed_ = false;
}

void UiModule::Build(UiGeometry& geometry, std::vector<UiDrawOrder::Entry>& order) {
    // Nothing to do unless something changed since the render step's layout.
    Canvas::ForceUpdateCanvases();
    geometry.Clear();
    geometry.SetWhiteTexel(GlyphAtlas::Get().whiteUv());
    UiDrawOrder::Collect(order);
    const Canvas* root = nullptr;
    for (const UiDrawOrder::Entry& e : order) {
        // A placement starts only when the root changes between neighbours: roots A, A, B give two
        // placements, A, B, A would give three.
        if (e.root != root) {
            root = e.root;
            UiPlacement p;
            if (root->renderMode == Canvas::RenderMode::WorldSpace) {
                p.world = true;
                const Matrix4x4 m = root->transform().localToWorldMatrix();
                std::copy(m.m, m.m + 16, p.model);
            }
            geometry.BeginPlacement(p);
        }
        e.graphic->Populate(geometry, e.alpha);
    }
}

void UiModule::DrawOverlay(int width, int height) {
    Build(geometry_, order_);
    drawCalls_ = 0;
    // Tested after Build, so geometry() is current and the draw count is zero even where nothing
    // can be drawn.
    if (geometry_.commands.empty() || !Platform::hasGL() || backendFailed_) return;
    if (backend_ == nullptr) {
        std::string error;
        backend_ = UiGlBackend::Create(error);
        if (backend_ == nullptr) {
            // Remembered so that creation is not retried, and the message not printed again, on
            // the next frame.
            backendFailed_ = true;
            std::fprintf(stderr, "interface: %s\n", error.c_str());
            return;
        }
    }
    Matrix4x4 viewProjection = Matrix4x4::Identity();
    if (const Camera* camera = Camera::main()) {
        viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    }
    drawCalls_ = backend_->Draw(geometry_, width, height, viewProjection);
}

}  // namespace engine
