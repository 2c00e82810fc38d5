/*
 * Draws the active scene into one picture per frame. Create needs a GL context and builds the
 * backend; Render then begins the frame, uploads textures when the asset count has changed,
 * gathers cameras, renderers and particle systems once, and for each camera refills one shared
 * draw list and draws it. The overlay follows the cameras and the screenshot follows the overlay,
 * so a capture includes the interface. After Shutdown the backend is null and Render returns at
 * once.
 */
#include "engine/render/RenderModule.h"

#include <vector>

#include "engine/content/AssetCache.h"
#include "engine/content/Content.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Borrowed, and shared by every RenderModule. Render dereferences whatever non-null pointer is
// here, so null must be set before the overlay is destroyed.
RenderOverlay* g_overlay = nullptr;

}  // namespace

void RenderModule::SetOverlay(RenderOverlay* overlay) {
    g_overlay = overlay;
}

std::unique_ptr<RenderModule> RenderModule::Create(std::string& error) {
    if (!Platform::hasGL()) {
        error = "no GL context: open a window or an offscreen context first";
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<RenderModule> m(new RenderModule());
    m->gl_ = GlRenderer::Create(error);
    if (m->gl_ == nullptr) return nullptr;
    return m;
}

RenderModule::~RenderModule() = default;

void RenderModule::Shutdown() {
    gl_.reset();
}

void RenderModule::Render() {
    if (gl_ == nullptr || !Platform::hasGL()) return;
    if (!Platform::hasWindow()) Platform::ResizeOffscreen(Screen::width(), Screen::height());
    gl_->BeginFrame(Platform::framebuffer(), Screen::width(), Screen::height());
    // Textures are uploaded as they load (faces, mood sprites), not the first time an object
    // that shows them is activated in the middle of play.
    AssetCache& assets = Content::cache();
    if (assets.size() != assetsSeen_) {
        assetsSeen_ = assets.size();
        assets.ForEachObject([this](Object& asset) {
            if (const auto* texture = dynamic_cast<const Texture*>(&asset)) gl_->Upload(*texture);
        });
    }

    Camera::allCameras(cameras_);
    // With no camera nothing else would clear the target, and the overlay would land on whatever
    // it held before.
    if (cameras_.empty()) gl_->ClearTarget(GlRenderer::Clear::ColorAndDepth, Color::Black());
    Renderer::Active(renderers_);
    ParticleSystem::Active(systems_);
    for (Camera* camera : cameras_) {
        switch (camera->clearFlags()) {
            case Camera::ClearFlags::SolidColor:
                gl_->ClearTarget(GlRenderer::Clear::ColorAndDepth, camera->backgroundColor());
                break;
            case Camera::ClearFlags::Depth:
                // Keeps the colours of the cameras drawn earlier, so this camera layers over their
                // picture.
                gl_->ClearTarget(GlRenderer::Clear::Depth, Color::Black());
                break;
            case Camera::ClearFlags::Nothing:
                break;
        }
        const CameraView view = camera->view();
        GlRenderer::Lighting lighting;
        if (const Light* light = Light::main()) {
            lighting.direction = light->direction();
            lighting.color = light->color() * light->intensity();
            lighting.ambient = light->ambientColor();
        } else {
            // No light in the scene: a soft light from over the camera's shoulder.
            lighting.direction = (view.forward - view.up * 0.5f).Normalized();
        }
        // Refilled per camera, because Collect is given the view and may build geometry that faces
        // it.
        list_.Clear();
        for (Renderer* r : renderers_)
            r->Collect(view, list_);
        for (ParticleSystem* ps : systems_)
            ps->Collect(view, list_);
        gl_->Draw(view, list_, lighting);
    }

    if (g_overlay != nullptr) g_overlay->DrawOverlay(Screen::width(), Screen::height());

    if (Screenshot::DueThisFrame()) {
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
        if (gl_->ReadPixels(pixels, w, h)) {
            Screenshot::Deliver(pixels, w, h);
        } else {
            Screenshot::Fail("glReadPixels failed");
        }
    }
    if (!Platform::hasWindow()) Platform::FinishOffscreenFrame();
}

}  // namespace engine
