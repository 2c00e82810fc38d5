#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"

namespace engine {

// An RGBA8 image held on the CPU and uploaded by the GL backend when it changes. Rows run
// bottom-up like GL texture coordinates: pixel (0, 0) is the bottom-left corner, uv (0, 0).
class Texture : public Object {
public:
    enum class Filter { Point, Bilinear };
    enum class Wrap { Clamp, Repeat };

    Texture() = default;
    // A width x height texture filled with one colour; sizes below 1 read as 1.
    Texture(int width, int height, Color fill = Color::White());

    // Reads a PNG (or any image stb_image knows) from a file; null with the reason on failure.
    static std::unique_ptr<Texture> Load(const std::string& path, std::string& error);
    // The same from bytes in memory; name names the source in errors.
    static std::unique_ptr<Texture> LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                   const std::string& name, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    // Four bytes per pixel, rows bottom-up.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Replaces the image; rgba holds width * height * 4 bytes, rows bottom-up. A size mismatch
    // is a programmer error and leaves the texture unchanged.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // x right, y up from the bottom row; outside the image reads transparent black.
    Color GetPixel(int x, int y) const;

    Filter filterMode() const { return filter_; }
    void SetFilterMode(Filter f) {
        filter_ = f;
        ++version_;
    }
    Wrap wrapMode() const { return wrap_; }
    void SetWrapMode(Wrap w) {
        wrap_ = w;
        ++version_;
    }
    // Texture pixels per world metre when drawn as a sprite.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    void SetPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu > 0.0f ? ppu : 100.0f; }

    // Rises on every change of pixels or sampling; the GL backend re-uploads on a change.
    std::uint64_t version() const { return version_; }

private:
    int width_ = 1;
    int height_ = 1;
    std::vector<std::uint8_t> pixels_{255, 255, 255, 255};
    Filter filter_ = Filter::Bilinear;
    Wrap wrap_ = Wrap::Clamp;
    float pixelsPerUnit_ = 100.0f;
    std::uint64_t version_ = 1;
};

}  // namespace engine
