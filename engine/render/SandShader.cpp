#include "engine/render/SandShader.h"

#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

const char* const kSandVertex = R"(
out vec3 v_normal;
out vec3 v_up;
out vec3 v_local;
out vec4 v_color;

void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
    v_normal = u_normalMatrix * a_normal;
    // A sand plane (its material gives the depth in w) has its local +Y as its own normal;
    // another mesh drawn with this shader keeps its normals.
    v_up = u_normalMatrix * (u_vector.w > 0.0 ? vec3(0.0, 1.0, 0.0) : a_normal);
    v_local = a_position;
    v_color = a_color;
}
)";

// The plane's local y is the depth of the sand (0 at the surface, negative below). Three things
// keep a dug plane clean at the grid's resolution: the dug look fades in over the top fifth of
// the depth (a hard threshold at the surface traces the triangles into stair steps along every
// rim); walls are lit mostly as the flat surface and shaded by depth (per-vertex normals of a
// grid this coarse streak down steep walls and tooth the rims); and grain comes from a tiling
// texture in plane space (one fetch: a second, coarser one made the frame a fifth dearer on a
// software renderer), on the flat surface and floor only.
const char* const kSandFragment = R"(
in vec3 v_normal;
in vec3 v_up;
in vec3 v_local;
in vec4 v_color;

out vec4 o_color;

void main() {
    float depth = u_vector.w > 0.0 ? u_vector.w : 4.0;
    vec3 floorColor = u_vector.w > 0.0 ? u_vector.rgb : vec3(0.42, 0.27, 0.16);
    float below = clamp(-v_local.y / depth, 0.0, 1.0);
    // The rim is drawn where the sand is a good way down, not where it first dips: iso-lines of
    // the depth deep in the wall follow the dig's circle, those at the surface follow the grid.
    float dug = smoothstep(0.05, 0.2, below);

    float wall = dug * (1.0 - smoothstep(0.82, 0.97, below));

    // Grain is sampled in plane space, which barely moves down a steep wall: there it would
    // stretch into streaks, so walls take the grain's middle value instead.
    // Any depth between the surface and the floor is on a wall, up to its very rim.
    float steep = smoothstep(0.005, 0.03, below) * (1.0 - smoothstep(0.82, 0.97, below));
    float grain = mix(texture(u_texture, fract(v_local.xz * 0.45)).r, 0.5, steep);

    // A white texture (no grain) leaves the flat sand's colours as the material gives them.
    vec3 sand = u_color.rgb * v_color.rgb * (0.8 + 0.2 * grain);
    vec3 dugColor = mix(sand * 0.8, floorColor * (0.85 + 0.15 * grain), smoothstep(0.2, 0.9, below));
    vec3 base = mix(sand, dugColor, dug);

    // The sand lights as its flat surface (the plane's own normal), walls included: a wall is
    // far steeper than the grid is fine, so its per-vertex normals flip between neighbours and
    // light the rims into teeth. The walls take a little of their own normal for shape and
    // darken with depth instead.
    vec3 flat_n = normalize(v_up);
    vec3 mesh_n = normalize(v_normal);
    if (!gl_FrontFacing) {
        flat_n = -flat_n;
        mesh_n = -mesh_n;
    }
    float surfaceLight = max(dot(flat_n, -u_lightDirection), 0.0);
    float wrapped = dot(mesh_n, -u_lightDirection) * 0.5 + 0.5;
    float diffuse = mix(surfaceLight, surfaceLight * (0.75 + 0.25 * wrapped), wall);
    base *= (u_ambient + u_lightColor * diffuse) * (1.0 - 0.18 * wall * below);
    o_color = vec4(base, u_color.a * v_color.a);
}
)";

}  // namespace

std::string SandShader::Vertex() {
    return std::string(ShaderSources::VertexPreamble()) + kSandVertex;
}

std::string SandShader::Fragment() {
    return std::string(ShaderSources::FragmentPreamble()) + kSandFragment;
}

}  // namespace engine
