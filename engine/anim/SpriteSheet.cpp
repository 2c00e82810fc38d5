/*
 * Cuts one cell of a grid texture into a texture of its own on first request and hands out the
 * kept copy afterwards. The cache holds one slot per cell; when the cell count has changed, the
 * next request drops every cut frame, so pointers handed out before are dead from then on.
 */
#include "engine/anim/SpriteSheet.h"

#include <algorithm>
#include <cstdint>

#include "engine/content/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

SpriteSheet::SpriteSheet() = default;
SpriteSheet::~SpriteSheet() = default;

int SpriteSheet::frameCount() const {
    return std::max(columns, 1) * std::max(rows, 1);
}

Texture* SpriteSheet::Frame(int index) {
    const Texture* sheet = texture.get();
    if (sheet == nullptr) return nullptr;
    const int cols = std::max(columns, 1);
    const int rowCount = std::max(rows, 1);
    const int n = cols * rowCount;
    if (frames_.size() != static_cast<std::size_t>(n)) {
        frames_.clear();
        frames_.resize(static_cast<std::size_t>(n));
    }
    index = std::clamp(index, 0, n - 1);
    std::unique_ptr<Texture>& frame = frames_[static_cast<std::size_t>(index)];
    if (frame) return frame.get();
    // Whole-number division leaves the remainder uncut: a sheet 100 wide with 3 columns gives
    // frames 33 wide and skips the last pixel column. The minimum of 1 keeps a frame from being
    // empty when there are more columns than pixels.
    const int w = std::max(sheet->width() / cols, 1);
    const int h = std::max(sheet->height() / rowCount, 1);
    // A 64x32 sheet with 4 columns and 2 rows has 16x16 frames; index 5 is column 1 of the second
    // row, so it starts at x = 16 and y = 32 - 2 * 16 = 0.
    const int x0 = (index % cols) * w;
    // Frames count from the top row; texture rows run bottom-up.
    const int y0 = sheet->height() - (index / cols + 1) * h;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color c = sheet->GetPixel(x0 + x, y0 + y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Adding a half rounds to the nearest byte, where the cast alone would cut down.
            p[0] = static_cast<std::uint8_t>(c.r * 255.0f + 0.5f);
            p[1] = static_cast<std::uint8_t>(c.g * 255.0f + 0.5f);
            p[2] = static_cast<std::uint8_t>(c.b * 255.0f + 0.5f);
            p[3] = static_cast<std::uint8_t>(c.a * 255.0f + 0.5f);
        }
    }
    frame = std::make_unique<Texture>(w, h);
    frame->SetPixels(w, h, std::move(rgba));
    frame->SetFilterMode(sheet->filterMode());
    frame->SetPixelsPerUnit(pixelsPerUnit);
    return frame.get();
}

void SpriteSheet::Reflect(TypeBuilder<SpriteSheet>& t) {
    t.Field("texture", &SpriteSheet::texture)
        .Field("columns", &SpriteSheet::columns)
        .Field("rows", &SpriteSheet::rows)
        .Field("pixelsPerUnit", &SpriteSheet::pixelsPerUnit);
}

}  // namespace engine
