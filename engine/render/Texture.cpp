/*
 * Creates, decodes and replaces CPU-side RGBA8 images. Load reads a whole file and passes the
 * bytes to LoadFromMemory, which decodes them, reverses the row order and stores the result
 * through SetPixels. Failures while loading return null with a message, while a wrong size in
 * SetPixels asserts.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

std::uint8_t ToByte(float v) {
    // Clamping first keeps the result within 0 to 255; rounding to nearest turns 0.5 into 128,
    // where truncation would give 127.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    const std::uint8_t rgba[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    // The cast comes first so that the whole product is computed in size_t rather than int.
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = rgba[i % 4];
}

std::unique_ptr<Texture> Texture::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return LoadFromMemory(bytes.data(), bytes.size(), path, error);
}

std::unique_ptr<Texture> Texture::LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                 const std::string& name, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the row size below can rely on four
    // bytes per pixel.
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (decoded == nullptr) {
        const char* why = stbi_failure_reason();
        error = name + ": not a readable image (" + (why != nullptr ? why : "unknown") + ")";
        return nullptr;
    }
    // Image files run top-down; textures run bottom-up.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // With h = 3, output row 0 copies decoded row 2, row 1 copies row 1 and row 2 copies row 0.
    for (int y = 0; y < h; ++y) {
        std::copy_n(decoded + static_cast<std::size_t>(h - 1 - y) * row, row,
                    rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    // stb_image owns its own allocation, so the buffer is released here once the rows are copied.
    stbi_image_free(decoded);
    auto texture = std::make_unique<Texture>();
    texture->SetPixels(w, h, std::move(rgba));
    return texture;
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    const bool valid =
        width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
    assert(valid && "SetPixels needs width * height * 4 bytes");
    // With asserts compiled out, a bad size still returns before any member changes, so size and
    // pixels stay in step.
    if (!valid) return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
            pixels_[i + 3] / 255.0f};
}

}  // namespace engine
