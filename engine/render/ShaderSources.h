#pragma once

#include <string>

#include "engine/render/Material.h"

namespace engine {

// The GLSL ES 3.00 sources of the built-in shaders; one vertex and one fragment body serve all
// four, specialised by a define. They compile on desktop Mesa GLES, WebGL2 and phones.
class ShaderSources {
public:
    static std::string Vertex(ShaderKind shader);
    static std::string Fragment(ShaderKind shader);
};

}  // namespace engine
