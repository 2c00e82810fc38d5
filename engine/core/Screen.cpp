/*
 * Holds the surface size and dpi as shared static values; a width or height below 1 is stored as
 * 1.
 */
#include "engine/core/Screen.h"

namespace engine {

int Screen::width_ = 540;
int Screen::height_ = 960;
float Screen::dpi_ = 160;

void Screen::SetSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void Screen::Reset() {
    width_ = 540;
    height_ = 960;
    dpi_ = 160;
}

}  // namespace engine
