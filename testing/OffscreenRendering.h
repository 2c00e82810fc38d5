#pragma once

#include <string>

#include "engine/render/RenderModule.h"

namespace testkit {

// Rendering without a display, for tests that read back frames: opens an offscreen GL target of
// width x height unless a context is open already, sets the screen to that size and adds the
// render module. Null when it cannot; noGl then tells a machine without any GL (the test skips)
// from a render module that failed (the test fails), and error says why.
engine::RenderModule* StartOffscreenRendering(int width, int height, std::string& error,
                                              bool& noGl);

// Ends it: screenshots, then the modules with their GL objects, then the context with everything
// the driver keeps.
void EndOffscreenRendering();

}  // namespace testkit
