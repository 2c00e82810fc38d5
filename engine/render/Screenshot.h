#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes one rendered frame to a PNG: the render module hands over the pixels of the requested
// frame (read back before the buffers are swapped) and the program asks afterwards whether the
// file was written.
class Screenshot {
public:
    // Asks for frame (Time::frameCount(), the first frame is 1) to be written to path.
    static void Request(const std::string& path, std::int64_t frame);
    // False when a requested frame was not written (not rendered, or the write failed), with the
    // reason; true when it was written or nothing was requested.
    static bool Succeeded(std::string& error);
    static bool requested() { return !path_.empty(); }
    static void Reset();

    // Render module: whether this frame is the requested one and still unwritten.
    static bool DueThisFrame();
    // Render module: the frame's pixels, RGBA8 rows top row first.
    static void Deliver(const std::vector<std::uint8_t>& rgbaTopDown, int width, int height);
    // Render module: reading the pixels failed.
    static void Fail(const std::string& reason);

    // Writes RGBA8 rows (top row first) as a PNG; false with the reason when it cannot.
    static bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgbaTopDown,
                         int width, int height, std::string& error);

private:
    static std::string path_;
    static std::int64_t frame_;
    static bool written_;
    static std::string error_;
};

}  // namespace engine
