#pragma once

namespace engine {

// The size of the drawing surface in pixels.
class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    // Engine and tests: the surface changed size.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi) { dpi_ = dpi; }
    static void Reset();

private:
    static int width_;
    static int height_;
    static float dpi_;
};

}  // namespace engine
