#pragma once

#include <string>

#include "engine/render/Material.h"

namespace engine {

// The GLSL ES 3.00 sources of the built-in shaders. Unlit, Lit and Sprite share one vertex and
// one fragment body, specialised by a define; Sand has its own bodies (SandShader). Every
// shader starts with the same preamble: the version, the vertex attributes and the uniforms the
// renderer sets. They compile on desktop Mesa GLES, WebGL2 and phones.
class ShaderSources {
public:
    static std::string Vertex(ShaderKind shader);
    static std::string Fragment(ShaderKind shader);

    // The version line, the attributes and the uniforms of every vertex shader.
    static const char* VertexPreamble();
    // The version line, float precision and the uniforms of every fragment shader.
    static const char* FragmentPreamble();
};

}  // namespace engine
