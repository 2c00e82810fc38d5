#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/render/DrawList.h"

namespace engine {

class Camera;
class GlRenderer;
class ParticleSystem;
class Renderer;

// Something drawn over the cameras' picture before it is shown or read back (the interface).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    // Draws into the bound target of width x height pixels.
    virtual void DrawOverlay(int width, int height) = 0;
};

// The render step of each frame: every enabled camera, lowest depth first, clears and draws the
// enabled renderers and particle systems through the GL backend; then a requested screenshot is
// read back. Needs the GL context of Platform (a window or offscreen); headless runs that want
// no pixels simply do not add it (the components simulate on their own).
class RenderModule final : public EngineModule {
public:
    // The module with its shaders compiled; null, with the reason, without a current GL context
    // or when the shaders fail.
    static std::unique_ptr<RenderModule> Create(std::string& error);
    ~RenderModule() override;

    void Render() override;
    void Shutdown() override;

    // The overlay drawn after every camera; null for none. The overlay outlives its use or
    // clears itself.
    static void SetOverlay(RenderOverlay* overlay);

    // The backend (for tests and figures); null after Shutdown.
    GlRenderer* backend() const { return gl_.get(); }

private:
    RenderModule() = default;

    std::unique_ptr<GlRenderer> gl_;
    DrawList list_;
    // This frame's cameras, renderers and particle systems, kept from frame to frame.
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<ParticleSystem*> systems_;
    // Assets in the content cache when its textures were last uploaded.
    std::size_t assetsSeen_ = 0;
};

}  // namespace engine
