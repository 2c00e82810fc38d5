#include "engine/platform/EventPump.h"

#include <SDL.h>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

// SDL gives window points with y down; the engine wants drawable pixels with y up.
Vector2 MousePixels(int x, int y) {
    const float scale = Platform::pixelsPerPoint();
    return {static_cast<float>(x) * scale,
            static_cast<float>(Platform::drawableHeight()) - static_cast<float>(y) * scale};
}

// Finger coordinates are normalised to the window, y down.
Vector2 FingerPixels(float x, float y) {
    return {x * static_cast<float>(Screen::width()),
            (1.0f - y) * static_cast<float>(Screen::height())};
}

int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// SDL finger ids are 64-bit and arbitrary; the engine keeps them small and stable per touch.
int FingerIndex(SDL_FingerID id) {
    return static_cast<int>(static_cast<Uint64>(id) & 0x7fffffff);
}

void Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            Application::Quit(0);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Application::SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Application::SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    Platform::RefreshDrawableSize();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::InjectMousePosition(MousePixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int button = MouseButton(e.button.button);
            if (button < 0) break;
            Input::InjectMousePosition(MousePixels(e.button.x, e.button.y));
            Input::InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat != 0) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                Input::InjectKey(KeyCode::Escape, e.type == SDL_KEYDOWN);
            }
            break;
        case SDL_FINGERDOWN:
            Input::InjectTouch(FingerIndex(e.tfinger.fingerId), TouchPhase::Began,
                               FingerPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            Input::InjectTouch(FingerIndex(e.tfinger.fingerId), TouchPhase::Moved,
                               FingerPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            Input::InjectTouch(FingerIndex(e.tfinger.fingerId), TouchPhase::Ended,
                               FingerPixels(e.tfinger.x, e.tfinger.y));
            break;
        default:
            break;
    }
}

}  // namespace

void EventPump::Pump() {
    if (!Platform::eventsReady()) return;
#ifdef __EMSCRIPTEN__
    // The page may resize the canvas without a size event reaching SDL (a new device pixel
    // ratio, say); two cheap reads keep the drawing buffer and Screen in step.
    Platform::RefreshDrawableSize();
#endif
    if (SDL_GetNumTouchDevices() > 0) Input::SetTouchSupported(true);
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        Handle(e);
}

}  // namespace engine
