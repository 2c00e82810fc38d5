#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/DrawList.h"

namespace engine {

class Mesh;
class Texture;

// The GL ES 3.0 backend: compiles the built-in shaders once, keeps one set of buffers per mesh
// and one texture per Texture (re-uploaded only when their version changes), streams per-frame
// geometry through one growing buffer pair, and draws a camera's list opaque first, then
// transparent back to front. Needs a current GL context for its whole life.
class GlRenderer {
public:
    struct Lighting {
        // Direction the light travels in, world space.
        Vector3 direction{0.0f, -0.5f, 1.0f};
        Color color{0.8f, 0.8f, 0.8f, 1.0f};
        Color ambient{0.35f, 0.35f, 0.38f, 1.0f};
    };
    enum class Clear { ColorAndDepth, Depth, Nothing };

    // Compiles and links the shaders; null, with the compiler's log, when that fails.
    static std::unique_ptr<GlRenderer> Create(std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Binds the target (0 is the window) and sets the viewport for this frame.
    void BeginFrame(unsigned int framebuffer, int width, int height);
    void ClearTarget(Clear what, Color color);
    // Draws one camera's list.
    void Draw(const CameraView& view, const DrawList& list, const Lighting& lighting);
    // The target's pixels as RGBA8 rows, top row first; false when GL reports an error.
    bool ReadPixels(std::vector<std::uint8_t>& rgbaTopDown, int& width, int& height) const;

    // GL objects created so far (buffers, arrays, textures); steady once every mesh and
    // texture of a level has been seen.
    std::uint64_t objectsCreated() const { return objectsCreated_; }
    std::uint64_t drawCalls() const { return drawCalls_; }
    // What has been sent to GL of one mesh: totals, and the vertex range of the last upload.
    struct MeshUploads {
        std::uint64_t uploads = 0;
        std::uint64_t vertexBytes = 0;
        std::uint64_t indexBytes = 0;
        std::size_t lastFirstVertex = 0;
        std::size_t lastVertexCount = 0;
    };
    // Zeros for a mesh not drawn yet.
    MeshUploads uploadsOf(const Mesh& mesh) const;
    // The same counts for the frame begun last (BeginFrame), over all of its cameras.
    std::uint64_t frameObjectsCreated() const { return objectsCreated_ - frameStartObjects_; }
    std::uint64_t frameDrawCalls() const { return drawCalls_ - frameStartDrawCalls_; }
    // Makes the GL texture of a texture now (a no-op when it is current), so that the first
    // frame that draws it creates nothing.
    void Upload(const Texture& texture) { TextureFor(&texture); }
    // Buffers and textures of meshes and textures that have been destroyed are released.
    void ReleaseUnused();

private:
    struct Program;
    struct MeshBuffers;
    struct TextureEntry;

    GlRenderer();
    const MeshBuffers* Upload(const Mesh& mesh);
    unsigned int TextureFor(const Texture* texture);
    void UploadStream(const DrawList& list);
    void Submit(const DrawItem& item, const Program& program, const CameraView& view);

    std::vector<std::unique_ptr<Program>> programs_;
    std::unordered_map<std::uint64_t, std::unique_ptr<MeshBuffers>> meshes_;
    std::unordered_map<std::uint64_t, std::unique_ptr<TextureEntry>> textures_;
    std::vector<RenderVertex> scratch_;
    std::vector<std::uint32_t> scratchIndices_;
    std::vector<std::size_t> order_;
    unsigned int streamVao_ = 0;
    unsigned int streamVbo_ = 0;
    unsigned int streamIbo_ = 0;
    std::size_t streamVertexCapacity_ = 0;
    std::size_t streamIndexCapacity_ = 0;
    unsigned int white_ = 0;
    int width_ = 1;
    int height_ = 1;
    std::uint64_t objectsCreated_ = 0;
    std::uint64_t drawCalls_ = 0;
    std::uint64_t frameStartObjects_ = 0;
    std::uint64_t frameStartDrawCalls_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace engine
