/*
 * Turns a camera's DrawList into GL calls. Create builds the programs, the stream buffers and a
 * white texel; after that BeginFrame picks the target and Draw streams the list's own geometry,
 * sorts the items and hands them one by one to Submit. Submit gets mesh buffers and textures from
 * two caches keyed by instance ID, which refill an entry when the stored version differs from the
 * object's. Entries remember slot and generation instead of a pointer, so ReleaseUnused can tell
 * that an object is gone without touching it. ReadPixels uses the size stored by BeginFrame and
 * reads whichever framebuffer is bound at that moment.
 */
#include "engine/render/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture.h"

namespace engine {

// Uniform locations of one linked program. GL reports -1 for a uniform the program does not have
// and ignores writes to -1, so Draw and Submit set the same uniforms on every program without
// asking which it uses.
struct GlRenderer::Program {
    GLuint id = 0;
    GLint model = -1;
    GLint viewProjection = -1;
    GLint normalMatrix = -1;
    GLint vector = -1;
    GLint color = -1;
    GLint texture = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint ambient = -1;
};

// GL copy of one mesh, with what Upload needs to decide how little to send.
struct GlRenderer::MeshBuffers {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    std::uint64_t version = 0;
    // Handle for Object::Lookup, which ReleaseUnused uses to see whether the mesh still exists.
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    // Allocated sizes in elements, not bytes. They stay when a mesh shrinks, so it can grow back
    // to them without new storage.
    std::size_t vertexCapacity = 0;
    std::size_t indexCapacity = 0;
    // Vertices in the buffer, and the triangles version its indices came from.
    std::size_t vertexCount = 0;
    std::uint64_t trianglesVersion = 0;
    // Indices to draw, which can be fewer than indexCapacity.
    GLsizei indexCount = 0;
    MeshUploads sent;
};

struct GlRenderer::TextureEntry {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};

namespace {

// Returns the shader, or 0 with the reason in error; on failure the shader object is already
// deleted.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length can be reported as 0, so at least one zero byte is kept and c_str() below yields
    // an empty message.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader does not compile: " + log.c_str();
    glDeleteShader(shader);
    return 0;
}

// Vertex layout shared by meshes and the stream: position, normal, uv, colour.
void SetLayout() {
    // Writes into the bound vertex array and captures the buffer bound to GL_ARRAY_BUFFER, so
    // callers bind both first. Locations 0 to 3 have to agree with the inputs of the shader
    // sources.
    const auto stride = static_cast<GLsizei>(sizeof(RenderVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(RenderVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(RenderVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(RenderVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(RenderVertex, color)));
}

// The inverse transpose of the model's 3x3 part, column-major, for normals.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    // Keeps normals perpendicular under uneven scale: a model stretched by 2 along x scales the
    // normal's x by 0.5.
    const Matrix4x4 inv = model.Inverse().Transpose();
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = inv(r, c);
    }
}

// Determinant of the upper 3x3 part, whose sign tells Submit about mirroring: scale (-1, 1, 1)
// gives -1, while (-1, -1, 1) gives 1 because two flips cancel.
float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

}  // namespace

GlRenderer::GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    // Draw indexes programs_ by the numeric value of ShaderKind, so this list must follow the
    // enum's values. An early return destroys r, which deletes the programs already stored.
    for (ShaderKind kind :
         {ShaderKind::Unlit, ShaderKind::Lit, ShaderKind::Sand, ShaderKind::Sprite}) {
        const GLuint vs = Compile(GL_VERTEX_SHADER, ShaderSources::Vertex(kind), error);
        if (vs == 0) return nullptr;
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, ShaderSources::Fragment(kind), error);
        if (fs == 0) {
            glDeleteShader(vs);
            return nullptr;
        }
        auto p = std::make_unique<Program>();
        p->id = glCreateProgram();
        glAttachShader(p->id, vs);
        glAttachShader(p->id, fs);
        glLinkProgram(p->id);
        // An attached shader is only marked for deletion here; GL frees it together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = GL_FALSE;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            error = std::string("shader program does not link: ") + log;
            glDeleteProgram(p->id);
            return nullptr;
        }
        p->model = glGetUniformLocation(p->id, "u_model");
        p->viewProjection = glGetUniformLocation(p->id, "u_viewProjection");
        p->normalMatrix = glGetUniformLocation(p->id, "u_normalMatrix");
        p->vector = glGetUniformLocation(p->id, "u_vector");
        p->color = glGetUniformLocation(p->id, "u_color");
        p->texture = glGetUniformLocation(p->id, "u_texture");
        p->lightDirection = glGetUniformLocation(p->id, "u_lightDirection");
        p->lightColor = glGetUniformLocation(p->id, "u_lightColor");
        p->ambient = glGetUniformLocation(p->id, "u_ambient");
        r->programs_.push_back(std::move(p));
    }

    glGenVertexArrays(1, &r->streamVao_);
    glGenBuffers(1, &r->streamVbo_);
    glGenBuffers(1, &r->streamIbo_);
    // The index buffer binding is part of the vertex array's state, so it is bound while
    // streamVao_ is current, and the array is unbound afterwards to keep later bindings out of it.
    glBindVertexArray(r->streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, r->streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->streamIbo_);
    SetLayout();
    glBindVertexArray(0);

    // Used in place of a null texture: each sample gives 1 in all four channels.
    glGenTextures(1, &r->white_);
    glBindTexture(GL_TEXTURE_2D, r->white_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // One vertex array, two buffers and one texture; programs are not counted.
    r->objectsCreated_ += 4;
    // An error flag raised before Create was called shows up here too, so callers should arrive
    // with none pending.
    if (glGetError() != GL_NO_ERROR) {
        error = "GL reported an error while setting up the renderer";
        return nullptr;
    }
    return r;
}

// GL ignores the name 0 in these deletes, so a renderer dropped halfway through Create goes
// through the same path.
GlRenderer::~GlRenderer() {
    for (auto& p : programs_)
        glDeleteProgram(p->id);
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    for (auto& [id, t] : textures_)
        glDeleteTextures(1, &t->id);
    glDeleteVertexArrays(1, &streamVao_);
    glDeleteBuffers(1, &streamVbo_);
    glDeleteBuffers(1, &streamIbo_);
    glDeleteTextures(1, &white_);
}

// A null lookup means the object with that slot and generation no longer exists. The iterators
// advance by hand because erase already returns the next entry.
void GlRenderer::ReleaseUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        MeshBuffers& m = *it->second;
        if (Object::Lookup(m.slot, m.generation) != nullptr) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        it = meshes_.erase(it);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (Object::Lookup(it->second->slot, it->second->generation) != nullptr) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second->id);
        it = textures_.erase(it);
    }
}

void GlRenderer::BeginFrame(unsigned int framebuffer, int width, int height) {
    // A zero or negative size, as from a minimised window, becomes 1x1, so the viewport and the
    // buffer in ReadPixels are not empty.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // The per-frame counters are differences from these snapshots, so they restart with each
    // BeginFrame call.
    frameStartObjects_ = objectsCreated_;
    frameStartDrawCalls_ = drawCalls_;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width_, height_);
    // About once a second, forget what belonged to destroyed meshes and textures.
    if (++frames_ % 60 == 0) ReleaseUnused();
}

void GlRenderer::ClearTarget(Clear what, Color color) {
    if (what == Clear::Nothing) return;
    // glClear obeys the depth mask; with depth writes off, the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    if (what == Clear::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
        return;
    }
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Brings the mesh's buffers up to date and returns them. The entry lives behind a unique_ptr, so
// the pointer survives rehashing of the map, but not a ReleaseUnused that drops the mesh.
const GlRenderer::MeshBuffers* GlRenderer::Upload(const Mesh& mesh) {
    auto& slot = meshes_[mesh.GetInstanceID()];
    if (slot == nullptr) {
        slot = std::make_unique<MeshBuffers>();
        slot->slot = mesh.slot();
        slot->generation = mesh.generation();
        glGenVertexArrays(1, &slot->vao);
        glGenBuffers(1, &slot->vbo);
        glGenBuffers(1, &slot->ibo);
        objectsCreated_ += 3;
        glBindVertexArray(slot->vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
        SetLayout();
    }
    MeshBuffers& b = *slot;
    // Leaves without binding anything, which is why Submit binds the vertex array itself.
    if (b.version == mesh.version()) return &b;

    const auto& pos = mesh.vertices();
    const auto& nrm = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& col = mesh.colors();
    // With the same vertex count and triangles as last time, only the vertices written since
    // go (the rows a dig changed); otherwise all of them, and the triangles when they changed.
    std::size_t first = 0, end = pos.size();
    // Compared before the stored counts and versions are overwritten below; the capacity test
    // rules out buffers that never received vertices.
    const bool sameShape = b.vertexCapacity > 0 && b.vertexCount == pos.size() &&
                           b.trianglesVersion == mesh.trianglesVersion();
    // Needs the version of the previous upload, so b.version may change only after this call. With
    // vertices 200 to 259 changed, first is 200 and end is 260: 60 vertices are packed and written
    // 200 strides into the buffer.
    const bool partial = sameShape && mesh.ChangedVertices(b.version, first, end);
    if (!partial) {
        // ChangedVertices may have altered the range even when it returned false.
        first = 0;
        end = pos.size();
    }
    b.version = mesh.version();
    scratch_.resize(end - first);
    for (std::size_t i = first; i < end; ++i) {
        RenderVertex& v = scratch_[i - first];
        v.position = pos[i];
        // Normals, uvs and colours may be missing or shorter than the positions; each gap gets a
        // default.
        v.normal = i < nrm.size() ? nrm[i] : Vector3::Back();
        v.uv = i < uv.size() ? uv[i] : Vector2::Zero();
        v.color = i < col.size() ? col[i] : Color::White();
    }
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Also brings back this mesh's index buffer, which belongs to the vertex array. The
    // GL_ARRAY_BUFFER binding does not, so it is set separately.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    const auto vbytes = static_cast<GLsizeiptr>(scratch_.size() * sizeof(RenderVertex));
    ++b.sent.uploads;
    b.sent.vertexBytes += static_cast<std::uint64_t>(vbytes);
    b.sent.lastFirstVertex = first;
    b.sent.lastVertexCount = end - first;
    if (partial) {
        if (vbytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(RenderVertex)),
                            vbytes, scratch_.data());
        }
    } else if (pos.size() <= b.vertexCapacity && b.vertexCapacity > 0) {
        // Fits in the storage already there: with room for 1000 vertices, a mesh of 800 overwrites
        // the front and the capacity stays 1000.
        glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, scratch_.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, vbytes, scratch_.data(), usage);
        b.vertexCapacity = pos.size();
    }
    b.vertexCount = pos.size();
    // Same triangles as at the last upload, so the index buffer is already right.
    if (sameShape) return &b;

    b.trianglesVersion = mesh.trianglesVersion();
    const auto& tris = mesh.triangles();
    // Submit draws with GL_UNSIGNED_INT, so the indices are stored as 32-bit values.
    scratchIndices_.assign(tris.begin(), tris.end());
    const auto ibytes = static_cast<GLsizeiptr>(scratchIndices_.size() * sizeof(std::uint32_t));
    b.sent.indexBytes += static_cast<std::uint64_t>(ibytes);
    if (scratchIndices_.size() <= b.indexCapacity && b.indexCapacity > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, scratchIndices_.data());
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, scratchIndices_.data(), usage);
        b.indexCapacity = scratchIndices_.size();
    }
    b.indexCount = static_cast<GLsizei>(scratchIndices_.size());
    return &b;
}

// Uses find because operator[] would insert an empty entry for a mesh that was never drawn.
GlRenderer::MeshUploads GlRenderer::uploadsOf(const Mesh& mesh) const {
    const auto it = meshes_.find(mesh.GetInstanceID());
    return it != meshes_.end() ? it->second->sent : MeshUploads{};
}

// Returns the GL name for a texture, creating or refreshing it first. A real texture is left bound
// on the active unit, but the null case returns white_ unbound, so callers bind the result
// themselves.
unsigned int GlRenderer::TextureFor(const Texture* texture) {
    if (texture == nullptr) return white_;
    auto& slot = textures_[texture->GetInstanceID()];
    if (slot == nullptr) {
        slot = std::make_unique<TextureEntry>();
        slot->slot = texture->slot();
        slot->generation = texture->generation();
        glGenTextures(1, &slot->id);
        ++objectsCreated_;
    }
    glBindTexture(GL_TEXTURE_2D, slot->id);
    // Filter and wrap mode are applied only along with the pixels, so a change to them reaches GL
    // when the version changes.
    if (slot->version != texture->version()) {
        slot->version = texture->version();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels().data());
        const bool point = texture->filterMode() == Texture::Filter::Point;
        // Only level 0 is uploaded. GL's default minifying filter expects mipmaps, and without
        // this setting a larger texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap =
            texture->wrapMode() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return slot->id;
}

void GlRenderer::UploadStream(const DrawList& list) {
    if (list.vertices.empty() || list.indices.empty()) return;
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // Growing by doubling keeps reallocations to a handful per run.
    if (list.vertices.size() > streamVertexCapacity_) {
        // From 0, a list of 300 vertices gives 1024; 1500 then gives 2048; 5000 then gives 5000,
        // since doubling to 4096 is not enough.
        streamVertexCapacity_ = std::max<std::size_t>(
            list.vertices.size(), std::max<std::size_t>(1024, streamVertexCapacity_ * 2));
    }
    // Passing null for the full capacity asks for fresh storage, so the driver need not wait for
    // earlier draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(streamVertexCapacity_ * sizeof(RenderVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(list.vertices.size() * sizeof(RenderVertex)),
                    list.vertices.data());
    if (list.indices.size() > streamIndexCapacity_) {
        streamIndexCapacity_ = std::max<std::size_t>(
            list.indices.size(), std::max<std::size_t>(2048, streamIndexCapacity_ * 2));
    }
    // Reaches streamIbo_ through the vertex array bound above.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(streamIndexCapacity_ * sizeof(std::uint32_t)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)),
                    list.indices.data());
}

void GlRenderer::Submit(const DrawItem& item, const Program& program, const CameraView& view) {
    (void)view;
    // glUniform calls act on the program in use, so Draw must have made this one current.
    glUniformMatrix4fv(program.model, 1, GL_FALSE, item.model.m);
    float normal[9];
    NormalMatrix(item.model, normal);
    glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, normal);
    glUniform4f(program.color, item.color.r, item.color.g, item.color.b, item.color.a);
    glUniform4f(program.vector, item.vector.x, item.vector.y, item.vector.z, item.vector.w);
    // TextureFor binds on the active unit, and Draw pointed each program's sampler at unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(item.texture));
    if (item.twoSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // Meshes wind clockwise seen from the front; a mirroring transform turns that around.
        glFrontFace(Determinant3(item.model) < 0.0f ? GL_CCW : GL_CW);
    }
    if (item.mesh != nullptr) {
        const MeshBuffers* b = Upload(*item.mesh);
        glBindVertexArray(b->vao);
        glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        // No base vertex is added, so the indices of a dynamic draw count from the start of
        // list.vertices, not from firstVertex.
        glBindVertexArray(streamVao_);
        // The last argument is a byte offset into the index buffer: firstIndex 6 becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.firstIndex) *
                                                     sizeof(std::uint32_t)));
    }
    ++drawCalls_;
}

void GlRenderer::Draw(const CameraView& view, const DrawList& list, const Lighting& lighting) {
    UploadStream(list);
    // Sorting positions instead of items leaves the list const and avoids moving large DrawItems.
    order_.resize(list.items.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Opaque first, near to far (cheap early depth rejection); then transparent by sorting order
    // and far to near. Ties keep the order of collection, without the buffer a stable sort takes.
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        const DrawItem& x = list.items[a];
        const DrawItem& y = list.items[b];
        if (x.transparent != y.transparent) return !x.transparent;
        if (!x.transparent) {
            if (x.depth != y.depth) return x.depth < y.depth;
        } else {
            // Items with (order, depth) of (0, 2), (0, 9) and (1, 20) are drawn as (0, 9), (0, 2),
            // (1, 20): sorting order outranks distance.
            if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
            if (x.depth != y.depth) return x.depth > y.depth;
        }
        return a < b;
    });

    // Applies the view first, then the projection.
    const Matrix4x4 viewProjection = view.projection * view.view;
    const Vector3 lightDir = lighting.direction.Normalized();
    // Uniform values belong to a program and last until changed, so the per-camera ones are set
    // once here and Submit sends only what differs per item.
    for (auto& p : programs_) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, viewProjection.m);
        glUniform1i(p->texture, 0);
        glUniform3f(p->lightDirection, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(p->lightColor, lighting.color.r, lighting.color.g, lighting.color.b);
        glUniform3f(p->ambient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Mirrors the GL blend state set on the next lines; the two must start out equal or the first
    // switch would be missed.
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    const Program* current = nullptr;
    for (std::size_t index : order_) {
        const DrawItem& item = list.items[index];
        // Opaque items sort first, so the switch to blending happens at most once per call.
        if (item.transparent != blending) {
            blending = item.transparent;
            if (blending) {
                glEnable(GL_BLEND);
                // Alpha takes factor ONE so that the target's coverage adds up: alpha 0.5 over an
                // opaque 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75 and leave
                // the target partly see-through.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                // Transparent items are still tested against opaque depth but do not write their
                // own, so they cannot cut holes into each other.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        const Program* program = programs_[static_cast<std::size_t>(item.shader)].get();
        if (program != current) {
            glUseProgram(program->id);
            current = program;
        }
        Submit(item, *program, view);
    }
    // Leaves depth writes on and blending off for whatever draws or clears next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
    // Packs rows without padding, as the row size below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // On failure rgba is untouched, though width and height are already set.
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL returns the bottom row first. With height 3, row 0 goes to row 2, row 1 stays and row 2
    // goes to row 0.
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    }
    return true;
}

}  // namespace engine
