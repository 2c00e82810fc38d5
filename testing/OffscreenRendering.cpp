/*
 * Sets up GL rendering without a display and takes it down again in the opposite order, so that
 * nothing outlives what it depends on.
 */
#include "testing/OffscreenRendering.h"

#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screenshot.h"

namespace testkit {

engine::RenderModule* StartOffscreenRendering(int width, int height, std::string& error,
                                              bool& noGl) {
    noGl = false;
    // The size passed here is used only when no context is open yet.
    if (!engine::Platform::hasGL() && !engine::Platform::OpenOffscreen(width, height, error)) {
        noGl = true;
        return nullptr;
    }
    engine::Screen::SetSize(width, height);
    std::unique_ptr<engine::RenderModule> module = engine::RenderModule::Create(error);
    if (module == nullptr) return nullptr;
    engine::RenderModule* renderer = module.get();
    // The move empties module, so the raw pointer had to be taken before it.
    engine::Engine::AddModule(std::move(module));
    return renderer;
}

void EndOffscreenRendering() {
    engine::Screenshot::Reset();
    engine::Engine::Shutdown();
    engine::Platform::Close();
}

}  // namespace testkit
