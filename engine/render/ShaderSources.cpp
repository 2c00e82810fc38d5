/*
 * Builds the GLSL text for a shader kind by joining a preamble, one define line and a body shared
 * by Unlit, Lit and Sprite. Sand leaves early for SandShader, so it never reaches the join. The
 * two preambles can also be fetched on their own, without define or body.
 */
#include "engine/render/ShaderSources.h"

#include "engine/render/SandShader.h"

namespace engine {

namespace {

// The version directive has to open the source, so the raw string starts with it directly, with no
// newline after the parenthesis.
const char* const kVertexPreamble = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;

uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform vec4 u_vector;
)";

const char* const kFragmentPreamble = R"(#version 300 es
precision highp float;

uniform vec4 u_color;
uniform sampler2D u_texture;
uniform vec4 u_vector;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
)";

const char* const kVertex = R"(
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;

void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
    v_normal = u_normalMatrix * a_normal;
    // The four-float property is the uv scale and offset (one frame of an animated sheet).
    v_uv = a_uv * u_vector.xy + u_vector.zw;
    v_color = a_color;
}
)";

// Back faces flip their normal so both sides of a two-sided surface are lit. The light direction
// is negated because it points the way the light travels, and it must arrive with unit length, as
// only the normal is normalised here.
const char* const kFragment = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;

out vec4 o_color;

void main() {
    vec4 base = texture(u_texture, v_uv) * u_color * v_color;
#ifdef SHADER_LIT
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_lightDirection), 0.0);
    base.rgb *= u_ambient + u_lightColor * diffuse;
#endif
#ifdef SHADER_SPRITE
    if (base.a <= 0.003) discard;
#endif
    o_color = base;
}
)";

// The define that specialises the shared bodies (after the preamble's version line).
const char* Define(ShaderKind shader) {
    switch (shader) {
        case ShaderKind::Unlit:
            return "#define SHADER_UNLIT 1\n";
        case ShaderKind::Lit:
            return "#define SHADER_LIT 1\n";
        case ShaderKind::Sprite:
            return "#define SHADER_SPRITE 1\n";
        // Vertex and Fragment return before asking for a Sand define.
        case ShaderKind::Sand:
            break;
    }
    return "";
}

}  // namespace

const char* ShaderSources::VertexPreamble() {
    return kVertexPreamble;
}

const char* ShaderSources::FragmentPreamble() {
    return kFragmentPreamble;
}

std::string ShaderSources::Vertex(ShaderKind shader) {
    if (shader == ShaderKind::Sand) return SandShader::Vertex();
    // The define goes after the version line, which must come first, and before the body whose
    // #ifdef tests read it.
    return std::string(kVertexPreamble) + Define(shader) + kVertex;
}

std::string ShaderSources::Fragment(ShaderKind shader) {
    if (shader == ShaderKind::Sand) return SandShader::Fragment();
    return std::string(kFragmentPreamble) + Define(shader) + kFragment;
}

}  // namespace engine
