/*
 * Holds the GLSL for sand whose local y is its depth below the surface. The vertex stage passes on
 * the local position, two normals, a reach (0 at a dig's rim, 1 where its floor starts) and a view
 * ray. The fragment stage corrects the reach along that ray and derives from it the masks for rim,
 * wall and floor, which then steer grain, colour and light. The a_ and u_ names are not declared
 * in these strings, so the preambles from ShaderSources have to supply them. The v_ variables must
 * agree in name and type between both strings, or the program does not link.
 */
#include "engine/render/SandShader.h"

#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

// v_reach has a sentinel: the fragment stage reads anything below -5 as no reach given, so reaches
// stored in the uvs must stay above that, though they may leave 0 to 1. The ray comes from the eye
// in homogeneous local coordinates. With w = 1 and the eye at (0, 5, 0), a vertex at (2, 0, 0)
// gets (2, -5, 0), pointing from eye to vertex; with w = 0 the position drops out and all vertices
// share one direction. Both forms are linear in the position, so interpolation across a triangle
// stays exact.
const char* const kSandVertex = R"(
out vec3 v_normal;
out vec3 v_up;
out vec3 v_local;
out vec4 v_color;
out float v_reach;
out vec3 v_ray;

void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
    v_normal = u_normalMatrix * a_normal;
    // A sand plane (its material gives the depth in w) has its local +Y as its own normal;
    // another mesh drawn with this shader keeps its normals.
    v_up = u_normalMatrix * (u_vector.w > 0.0 ? vec3(0.0, 1.0, 0.0) : a_normal);
    v_local = a_position;
    v_color = a_color;
    // How far into the digs this vertex lies, 0 at a rim to 1 where a floor starts, linear in
    // the distance from the stroke: interpolated across a triangle it is then exact whatever the
    // triangle's diagonal, so bands drawn on it stay smooth at any trench angle (bands on the
    // interpolated depth, a cubic across the wall, follow the triangles into teeth). A dug
    // plane's uvs carry it, past the rim and the floor's edge too (y -1 marks them); without
    // them, -10 asks the fragments to work it out from the depth.
    v_reach = a_uv.y < -0.5 ? a_uv.x : -10.0;
    // The eye in local space (a direction, w 0, for a parallel projection), and from it the view
    // ray through this vertex, in any length and sign.
    vec4 eye = inverse(u_viewProjection * u_model) * vec4(0.0, 0.0, 1.0, 0.0);
    v_ray = a_position * eye.w - eye.xyz;
}
)";

// The plane's local y is the depth of the sand (0 at the surface, negative below). Three things
// keep a dug plane clean at the grid's resolution: the rim, the wall and the floor are bands on
// the reach, which interpolates without error across the wall's triangles; walls are lit mostly
// as the flat surface and shaded by depth (per-vertex normals of a grid this coarse streak down
// steep walls and tooth the rims); and grain comes from a tiling texture in plane space (one
// fetch: a second, coarser one made the frame a fifth dearer on a software renderer), on the
// flat surface and floor only.
const char* const kSandFragment = R"(
in vec3 v_normal;
in vec3 v_up;
in vec3 v_local;
in vec4 v_color;
in float v_reach;
in vec3 v_ray;

out vec4 o_color;

// The dig's profile: the fraction of the depth the sand is lowered at a reach.
float Profile(float reach) {
    float k = clamp(reach, 0.0, 1.0);
    return k * k * (3.0 - 2.0 * k);
}

void main() {
    float depth = u_vector.w > 0.0 ? u_vector.w : 4.0;
    vec3 floorColor = u_vector.w > 0.0 ? u_vector.rgb : vec3(0.42, 0.27, 0.16);
    // Without a reach from the mesh, the depth with the dig's smoothstep undone.
    float reach0 = v_reach;
    if (reach0 < -5.0) {
        reach0 = 0.5 - sin(asin(1.0 - 2.0 * clamp(-v_local.y / depth, 0.0, 1.0)) / 3.0);
    }
    // The triangles only approximate the curved wall: seen at an angle, the point of a triangle
    // drawn here lies in front of or behind the true wall by a different amount in every cell,
    // which, through the perspective, moves a band on the reach sideways into teeth. Follow the
    // view ray to where it meets the true wall instead (Newton steps along the ray, with the
    // reach's slope on this triangle from the screen derivatives). One step is not enough at a
    // rim: where the profile starts flat, the first step runs on to the surface's level as if
    // the sand there were undug, and a second is needed to come back to the rim (one step left a
    // comb of dark spikes along the rims of walls facing the camera, one per cell). A third
    // changes nothing to be seen and made the drawn frame a seventh dearer on a software
    // renderer.
    vec2 dx = dFdx(v_local.xz);
    vec2 dy = dFdy(v_local.xz);
    vec2 dr = vec2(dFdx(reach0), dFdy(reach0));
    float reachAt = reach0;
    // Undug sand and the middle of a floor are flat (the same reach all over their triangles).
    if (abs(dr.x) + abs(dr.y) > 1e-6) {
        float det = dx.x * dy.y - dx.y * dy.x;
        vec2 slope = abs(det) > 1e-12
            ? vec2(dy.y * dr.x - dx.y * dr.y, dx.x * dr.y - dy.x * dr.x) / det
            : vec2(0.0);
        float along = dot(slope, v_ray.xz);
        // Never farther than a cell or two along the plane.
        float reachOff = 0.0;
        for (int i = 0; i < 2; ++i) {
            float r = reach0 + reachOff;
            float k = clamp(r, 0.0, 1.0);
            float s = abs(along) > 1e-9 ? reachOff / along : 0.0;
            float gap = v_local.y + s * v_ray.y + depth * Profile(r);
            float rate = v_ray.y + depth * 6.0 * k * (1.0 - k) * along;
            float t = abs(rate) > 1e-6 ? -gap / rate : 0.0;
            reachOff = clamp(reachOff + t * along, -0.5, 0.5);
        }
        reachAt += reachOff;
    }

    // The depth as the dig made it (the fraction of the way down), smooth from pixel to pixel.
    float below = Profile(reachAt);
    // The rim is drawn where the sand is a good way down (a twentieth to a fifth of the depth),
    // not where it first dips.
    float dug = smoothstep(0.135, 0.29, reachAt);
    float floorEdge = smoothstep(0.73, 0.9, reachAt);
    float wall = dug * (1.0 - floorEdge);

    // Grain is sampled in plane space, which barely moves down a steep wall: there it would
    // stretch into streaks, so walls take the grain's middle value instead, up to their rims.
    float steep = smoothstep(0.04, 0.1, reachAt) * (1.0 - floorEdge);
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

// The preamble goes in front because GLSL wants a name declared before its use. The two normals
// differ only for a material with u_vector.w above 0: v_up is then the transformed local +Y, while
// v_normal still follows the mesh.
std::string SandShader::Vertex() {
    return std::string(ShaderSources::VertexPreamble()) + kSandVertex;
}

std::string SandShader::Fragment() {
    return std::string(ShaderSources::FragmentPreamble()) + kSandFragment;
}

}  // namespace engine
