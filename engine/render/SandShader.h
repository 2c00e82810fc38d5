#pragma once

#include <string>

namespace engine {

// The GLSL ES 3.00 sources of the sand shader: the surface colour and grain on undug sand, a
// darker floor below, and walls lit so that the mesh's grid does not show.
class SandShader {
public:
    static std::string Vertex();
    static std::string Fragment();
};

}  // namespace engine
