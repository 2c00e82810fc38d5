/*
 * Follows one screenshot request through static state: Request arms it for a frame number, the
 * renderer asks DueThisFrame and answers with Deliver or Fail, and Succeeded reports the outcome.
 * A non-empty path marks a request; a written file or a recorded error settles it.
 */
#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

#include "engine/core/Time.h"
#include "engine/platform/OutputFile.h"

namespace engine {

std::string Screenshot::path_;
std::int64_t Screenshot::frame_ = 0;
bool Screenshot::written_ = false;
std::string Screenshot::error_;

void Screenshot::Request(const std::string& path, std::int64_t frame) {
    path_ = path;
    frame_ = frame;
    written_ = false;
    error_.clear();
}

bool Screenshot::Succeeded(std::string& error) {
    // Having asked for nothing counts as success.
    if (path_.empty() || written_) return true;
    error = !error_.empty() ? error_
                            : "frame " + std::to_string(frame_) + " was never rendered, so " +
                                  path_ + " was not written";
    return false;
}

void Screenshot::Reset() {
    path_.clear();
    frame_ = 0;
    written_ = false;
    error_.clear();
}

bool Screenshot::DueThisFrame() {
    // The match is exact: a request for frame 10 made during frame 11 does not come due as the
    // count goes on.
    return !path_.empty() && !written_ && error_.empty() && Time::frameCount() == frame_;
}

void Screenshot::Deliver(const std::vector<std::uint8_t>& rgba, int width, int height) {
    std::string error;
    if (WritePng(path_, rgba, width, height, error)) {
        written_ = true;
    } else {
        error_ = error;
    }
}

void Screenshot::Fail(const std::string& reason) {
    error_ = "frame " + std::to_string(frame_) + " could not be read back: " + reason;
}

bool Screenshot::WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                          int height, std::string& error) {
    // Four bytes per pixel, so 640 x 480 needs 1228800. The cast makes the whole product
    // std::size_t.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = "no pixels to write to " + path;
        return false;
    }
    std::string png;
    // Without captures the lambda converts to the C callback stb takes, so the string travels
    // through context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0) {
        error = "cannot encode a PNG for " + path;
        return false;
    }
    return OutputFile::Write(path, png, error);
}

}  // namespace engine
