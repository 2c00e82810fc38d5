/*
 * Wraps stb_truetype: a load takes over the file's bytes, parses the tables in place and keeps the
 * vertical metrics. The metric queries then answer in font units, while boxes and bitmaps take a
 * scale from ScaleFor. A caller sizes a glyph with BoxOf and passes that size and the same scale
 * to Render.
 */
#include "engine/ui/Font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Ref.h"

namespace engine {

// The info struct points into bytes instead of copying them, so bytes must stay unchanged for as
// long as the font is used.
struct Font::Impl {
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
};

// Ids start at 1 and are not handed back when a font dies, so cached glyphs of a dead font are not
// mistaken for those of a newer one. A failed load uses up an id too.
Font::Font() : impl_(std::make_unique<Impl>()) {
    static std::uint32_t next = 1;
    id_ = next++;
}

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return nullptr;
    }
    // The extra parentheses around the first argument stop this line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return LoadFromMemory(std::move(bytes), path, error);
}

std::unique_ptr<Font> Font::LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& name,
                                           std::string& error) {
    std::unique_ptr<Font> f(new Font());
    // The bytes move to their final home before parsing, because the parsed info keeps pointers
    // into them.
    f->impl_->bytes = std::move(bytes);
    const unsigned char* data = f->impl_->bytes.data();
    // Data shorter than 12 bytes, empty data included, takes the failure path without its header
    // being read. Index 0 selects the first font when the file is a collection.
    const int offset = f->impl_->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || stbtt_InitFont(&f->impl_->info, data, offset) == 0) {
        error = name + " is not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent,
                          &f->impl_->lineGap);
    f->SetName(name);
    return f;
}

Font* Font::Default() {
    static Ref<Object> cached;
    // Only a successful load ends the search: while the cached reference is null, each call tries
    // to load again.
    if (auto* f = dynamic_cast<Font*>(cached.get())) return f;
    std::vector<ContentError> errors;
    ContentLoader loader(Content::root(), Content::cache(), errors);
    auto* font = dynamic_cast<Font*>(loader.LoadAsset("fonts/DejaVuSans.ttf"));
    cached = font;
    return font;
}

int Font::GlyphIndex(std::uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

// Divides the pixel size by ascent minus descent: with ascent 1900 and descent -500, 24 pixels
// give 24 / 2400 = 0.01.
float Font::ScaleFor(float pixelSize) const {
    return stbtt_ScaleForPixelHeight(&impl_->info, pixelSize);
}

int Font::ascent() const {
    return impl_->ascent;
}
int Font::descent() const {
    return impl_->descent;
}
int Font::lineGap() const {
    return impl_->lineGap;
}

int Font::AdvanceOf(int glyph) const {
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &bearing);
    return advance;
}

int Font::KernOf(int glyph, int next) const {
    return stbtt_GetGlyphKernAdvance(&impl_->info, glyph, next);
}

// A glyph without an outline, such as a space, yields an all-zero box; callers must expect zero
// width and height.
void Font::BoxOf(int glyph, float scale, int box[4]) const {
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &box[0], &box[1], &box[2], &box[3]);
}

// The stride may exceed w, which lets a glyph be drawn straight into a larger image.
void Font::Render(int glyph, float scale, std::uint8_t* out, int w, int h, int stride) const {
    stbtt_MakeGlyphBitmap(&impl_->info, out, w, h, stride, scale, scale, glyph);
}

}  // namespace engine
