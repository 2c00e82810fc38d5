#include "engine/render/ShaderSources.h"

#include "engine/render/SandShader.h"

namespace engine {

namespace {

const char* const kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;

uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform vec4 u_vector;

out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_localY;

void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
    v_normal = u_normalMatrix * a_normal;
#ifdef SHADER_SAND
    v_uv = a_uv;
#else
    // The four-float property is the uv scale and offset (one frame of an animated sheet).
    v_uv = a_uv * u_vector.xy + u_vector.zw;
#endif
    v_color = a_color;
    v_localY = a_position.y;
}
)";

const char* const kFragment = R"(
precision highp float;

in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_localY;

uniform vec4 u_color;
uniform sampler2D u_texture;
uniform vec4 u_vector;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;

out vec4 o_color;

void main() {
    vec4 base = texture(u_texture, v_uv) * u_color * v_color;
#ifdef SHADER_SAND
    // Undug sand keeps its colour; below the surface it darkens towards the floor colour.
    float depth = u_vector.w > 0.0 ? u_vector.w : 4.0;
    vec3 floorColor = u_vector.w > 0.0 ? u_vector.rgb : vec3(0.42, 0.27, 0.16);
    float below = clamp(-v_localY / depth, 0.0, 1.0);
    float dug = step(0.01, -v_localY);
    base.rgb = mix(base.rgb, mix(base.rgb * 0.75, floorColor, below), dug);
#endif
#if defined(SHADER_LIT) || defined(SHADER_SAND)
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

std::string Header(ShaderKind shader) {
    std::string h = "#version 300 es\n";
    switch (shader) {
        case ShaderKind::Unlit:
            h += "#define SHADER_UNLIT 1\n";
            break;
        case ShaderKind::Lit:
            h += "#define SHADER_LIT 1\n";
            break;
        case ShaderKind::Sand:
            h += "#define SHADER_SAND 1\n";
            break;
        case ShaderKind::Sprite:
            h += "#define SHADER_SPRITE 1\n";
            break;
    }
    return h;
}

}  // namespace

std::string ShaderSources::Vertex(ShaderKind shader) {
    if (shader == ShaderKind::Sand) return SandShader::Vertex();
    return Header(shader) + kVertex;
}

std::string ShaderSources::Fragment(ShaderKind shader) {
    if (shader == ShaderKind::Sand) return SandShader::Fragment();
    return Header(shader) + kFragment;
}

}  // namespace engine
