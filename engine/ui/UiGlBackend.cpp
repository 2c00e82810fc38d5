/*
 * Renders the interface's vertex, index and command lists through OpenGL ES 3. Create builds the
 * program, vertex layout and atlas texture once; each Draw then sends changed atlas rows, streams
 * both buffers and issues one indexed call per non-empty command, switching matrix when the
 * placement changes. The atlas stays on texture unit 0 and sprite textures go to unit 1, so
 * changing sprites does not disturb text or boxes. Sprite textures are created on first use,
 * uploaded again when their version changes, and dropped periodically once their owner is gone.
 */
#include "engine/ui/UiGlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/Matrix4x4.h"
#include "engine/render/Texture.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

namespace {

// The version directive has to be the first thing in the source, so the raw string opens directly
// with it. The attribute locations must match the attrib calls in Create.
const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec2 a_half;
layout(location = 5) in vec3 a_shape;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec2 v_half;
out vec3 v_shape;
void main() {
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_half = a_half;
    v_shape = a_shape;
}
)";

// The shape input carries radius, softness and the textured flag, in that order. For half size
// (50, 10) and radius 4, the point (50, 0) gives q = (4, -6) and so distance 4 + 0 - 4 = 0,
// exactly on the edge. Coverage there is 0.5 in both modes; with softness 4 it falls to 0 at
// distance 4, inside the margin AddBox leaves around the box.
const char* const kFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec2 v_half;
in vec3 v_shape;
uniform sampler2D u_atlas;
uniform sampler2D u_texture;
out vec4 o_color;

// Signed distance to a box of half size b with corners rounded by r.
float roundedBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    vec4 c = v_color;
    if (v_shape.z > 0.5) {
        c *= texture(u_texture, v_uv);
    } else {
        c.a *= texture(u_atlas, v_uv).r;
    }
    if (v_half.x > 0.0) {
        float d = roundedBox(v_local, v_half, v_shape.x);
        float soft = v_shape.y;
        // A soft edge for shadows; otherwise one screen pixel of antialiasing at any scale.
        float cover = soft > 0.0 ? 1.0 - smoothstep(-soft, soft, d)
                                 : clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
        c.a *= cover;
    }
    if (c.a <= 0.002) discard;
    o_color = c;
}
)";

GLuint CompileStage(GLenum stage, const char* source, std::string& error) {
    const GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // Zero can stand for failure because GL never gives a created shader that name.
    if (ok == GL_TRUE) return s;
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("interface shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
}

}  // namespace

std::unique_ptr<UiGlBackend> UiGlBackend::Create(std::string& error) {
    // Owned from the start, so each early return below runs the destructor on whatever has been
    // created so far.
    std::unique_ptr<UiGlBackend> b(new UiGlBackend());
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertex, error);
    if (vs == 0) return nullptr;
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, kFragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return nullptr;
    }
    b->program_ = glCreateProgram();
    glAttachShader(b->program_, vs);
    glAttachShader(b->program_, fs);
    glLinkProgram(b->program_);
    // An attached shader is only marked for deletion here and goes away with the program, so
    // neither needs to be kept.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(b->program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "interface shader does not link";
        return nullptr;
    }
    b->matrix_ = glGetUniformLocation(b->program_, "u_matrix");
    b->atlasSampler_ = glGetUniformLocation(b->program_, "u_atlas");
    b->textureSampler_ = glGetUniformLocation(b->program_, "u_texture");

    glGenVertexArrays(1, &b->vao_);
    glGenBuffers(1, &b->vbo_);
    glGenBuffers(1, &b->ibo_);
    glBindVertexArray(b->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, b->vbo_);
    // The vertex array records the index buffer binding, so it must be bound while the array is;
    // Draw then only has to bind the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ibo_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    auto attrib = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(UiVertex, position));
    attrib(1, 2, offsetof(UiVertex, uv));
    attrib(2, 4, offsetof(UiVertex, color));
    attrib(3, 2, offsetof(UiVertex, local));
    attrib(4, 2, offsetof(UiVertex, halfSize));
    // Reads radius, softness and textured as one three-float attribute, so these fields must stay
    // adjacent and in this order in UiVertex.
    attrib(5, 3, offsetof(UiVertex, radius));
    glBindVertexArray(0);

    glGenTextures(1, &b->atlas_);
    glBindTexture(GL_TEXTURE_2D, b->atlas_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and with a single level the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The whole atlas goes up on the first frame.
    GlyphAtlas& atlas = GlyphAtlas::Get();
    // Rows of one-byte texels are tightly packed, while GL by default assumes each row starts on a
    // four-byte boundary.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED,
                    GL_UNSIGNED_BYTE, atlas.pixels().data());
    // The full image has just been sent, so the pending rows are cleared and the version noted;
    // UploadAtlas then does nothing until the atlas changes.
    atlas.MarkUploaded();
    b->atlasVersion_ = atlas.version();
    if (glGetError() != GL_NO_ERROR) {
        error = "GL reported an error while setting up the interface renderer";
        return nullptr;
    }
    return b;
}

// Needs the context still current. Names still at 0 after a failed Create are silently ignored by
// the delete calls.
UiGlBackend::~UiGlBackend() {
    for (auto& [id, t] : textures_)
        glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &atlas_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteProgram(program_);
}

void UiGlBackend::UploadAtlas() {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    if (atlas.version() == atlasVersion_) return;
    atlasVersion_ = atlas.version();
    const int top = atlas.dirtyTop();
    const int bottom = atlas.dirtyBottom();
    // The range is half open: top 10 and bottom 14 send four rows, starting 10 * kSize bytes into
    // the pixels.
    if (bottom > top) {
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::kSize, bottom - top, GL_RED,
                        GL_UNSIGNED_BYTE,
                        atlas.pixels().data() + static_cast<std::size_t>(top) * GlyphAtlas::kSize);
    }
    atlas.MarkUploaded();
}

unsigned int UiGlBackend::TextureFor(const void* pointer) {
    const auto* texture = static_cast<const Texture*>(pointer);
    // A first lookup inserts an entry with id 0, which is what marks the texture as not yet
    // created.
    TextureEntry& e = textures_[texture->GetInstanceID()];
    if (e.id == 0) {
        glGenTextures(1, &e.id);
        // Kept so that ReleaseUnused can ask whether the texture object still exists without
        // touching a pointer that may be dangling.
        e.slot = texture->slot();
        e.generation = texture->generation();
    }
    // Binds on whichever unit is active, so Draw selects unit 1 before calling and goes back to
    // unit 0 afterwards.
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (e.version != texture->version()) {
        e.version = texture->version();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels().data());
        const GLint filter =
            texture->filterMode() == Texture::Filter::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return e.id;
}

void UiGlBackend::ReleaseUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (Object::Lookup(it->second.slot, it->second.generation) != nullptr) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.id);
        // Erasing yields the next entry, so the iterator is advanced by hand only when an entry is
        // kept.
        it = textures_.erase(it);
    }
}

std::size_t UiGlBackend::Draw(const UiGeometry& g, int width, int height,
                              const Matrix4x4& viewProjection) {
    // Comes before the empty check, so textures of destroyed sprites are released even while no
    // interface is shown.
    if (++frames_ % 120 == 0) ReleaseUnused();
    if (g.commands.empty()) return 0;
    UploadAtlas();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (g.vertices.size() > vertexCapacity_) {
        // Grows at least twofold to avoid resizing for small increases: a first frame of 1500
        // vertices sets 1500, and a later one of 1600 sets 3000.
        vertexCapacity_ = std::max<std::size_t>(g.vertices.size(),
                                                std::max<std::size_t>(1024, vertexCapacity_ * 2));
    }
    // Giving the buffer new, empty storage first lets the driver keep the old storage for draws
    // still in flight instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * sizeof(UiVertex)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(g.vertices.size() * sizeof(UiVertex)),
                    g.vertices.data());
    if (g.indices.size() > indexCapacity_) {
        indexCapacity_ = std::max<std::size_t>(g.indices.size(),
                                               std::max<std::size_t>(2048, indexCapacity_ * 2));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexCapacity_ * sizeof(std::uint32_t)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
                    g.indices.data());

    glViewport(0, 0, width, height);
    // Order alone decides what covers what, so depth is neither tested nor written. Quads wind
    // clockwise on a y-up surface, which default back-face culling would remove.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Colours are not premultiplied, so colour is scaled by source alpha. Alpha itself uses a
    // factor of one to accumulate coverage: 0.5 over 0.5 gives 0.75, where the colour factors
    // would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform1i(atlasSampler_, 0);
    glUniform1i(textureSampler_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);

    Matrix4x4 screen = Matrix4x4::Identity();
    // Maps pixels with the origin at the bottom left to clip space: at width 800, x = 0 becomes
    // -1, 400 becomes 0 and 800 becomes 1. The floor of 1 avoids dividing by zero on an empty
    // target.
    screen.m[0] = 2.0f / static_cast<float>(std::max(width, 1));
    screen.m[5] = 2.0f / static_cast<float>(std::max(height, 1));
    screen.m[12] = -1.0f;
    screen.m[13] = -1.0f;
    std::size_t calls = 0;
    // Matches no real placement index, so the first command sets the matrix even when its
    // placement is 0.
    std::uint32_t placement = ~0u;
    for (const UiDrawCommand& c : g.commands) {
        if (c.indexCount == 0) continue;
        if (c.placement != placement && c.placement < g.placements.size()) {
            placement = c.placement;
            const UiPlacement& p = g.placements[placement];
            if (p.world) {
                Matrix4x4 model;
                std::copy(p.model, p.model + 16, model.m);
                const Matrix4x4 m = viewProjection * model;
                glUniformMatrix4fv(matrix_, 1, GL_FALSE, m.m);
            } else {
                glUniformMatrix4fv(matrix_, 1, GL_FALSE, screen.m);
            }
        }
        if (c.texture != nullptr) {
            glActiveTexture(GL_TEXTURE1);
            TextureFor(c.texture);
            glActiveTexture(GL_TEXTURE0);
        }
        // With an index buffer bound, the pointer argument is a byte offset: first index 6 becomes
        // 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c.firstIndex) *
                                                     sizeof(std::uint32_t)));
        ++calls;
    }
    glDisable(GL_BLEND);
    // Depth writes must come back on, since clearing the depth buffer also obeys this mask.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return calls;
}

}  // namespace engine
