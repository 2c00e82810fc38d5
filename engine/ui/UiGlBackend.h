#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class UiGeometry;
struct Matrix4x4;

// Engine-internal: draws a frame's interface geometry with one shader, one streamed buffer
// pair, the glyph atlas and the sprites' textures. Needs a current GL context for its life;
// it creates its GL objects once (textures once per sprite) and none per frame.
class UiGlBackend {
public:
    // Null, with the reason, when the shader does not build.
    static std::unique_ptr<UiGlBackend> Create(std::string& error);
    ~UiGlBackend();
    UiGlBackend(const UiGlBackend&) = delete;
    UiGlBackend& operator=(const UiGlBackend&) = delete;

    // Draws geometry over the bound target (width x height pixels); world placements use
    // viewProjection. Returns the draw calls made.
    std::size_t Draw(const UiGeometry& geometry, int width, int height,
                     const Matrix4x4& viewProjection);

private:
    struct TextureEntry {
        unsigned int id = 0;
        std::uint64_t version = 0;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
    };
    UiGlBackend() = default;
    void UploadAtlas();
    unsigned int TextureFor(const void* texture);
    void ReleaseUnused();

    unsigned int program_ = 0;
    int matrix_ = -1;
    int atlasSampler_ = -1;
    int textureSampler_ = -1;
    unsigned int vao_ = 0;
    unsigned int vbo_ = 0;
    unsigned int ibo_ = 0;
    unsigned int atlas_ = 0;
    std::uint64_t atlasVersion_ = 0;
    std::size_t vertexCapacity_ = 0;
    std::size_t indexCapacity_ = 0;
    std::uint64_t frames_ = 0;
    std::unordered_map<std::uint64_t, TextureEntry> textures_;
};

}  // namespace engine
