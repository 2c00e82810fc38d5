#include "engine/platform/Platform.h"

#include <GLES3/gl3.h>
#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/core/Application.h"
#include "engine/core/Screen.h"

namespace engine {

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoInit = false;
#ifdef __EMSCRIPTEN__
    // The canvas's drawing buffer in pixels, and its pixels per CSS pixel.
    int drawableWidth = 0;
    int drawableHeight = 0;
    float ratio = 1.0f;
#endif
};

#ifdef __EMSCRIPTEN__
// The browser has no offscreen context: every GL context belongs to the page's canvas.
using EGLDisplay = void*;
using EGLContext = void*;
#define EGL_NO_DISPLAY nullptr
#define EGL_NO_CONTEXT nullptr
#endif

struct OffscreenState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    // Set after the last frame's commands; waited for after the next frame's.
    GLsync fence = nullptr;
};

WindowState g_window;
OffscreenState g_offscreen;

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

#ifndef __EMSCRIPTEN__
std::string EglError(const char* what) {
    return std::string(what) + " failed (EGL error 0x" + [] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(eglGetError()));
        return std::string(buf);
    }() + ")";
}
#endif

bool MakeTarget(int width, int height) {
    OffscreenState& o = g_offscreen;
    if (o.framebuffer == 0) {
        glGenFramebuffers(1, &o.framebuffer);
        glGenRenderbuffers(1, &o.color);
        glGenRenderbuffers(1, &o.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, o.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              o.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    o.width = width;
    o.height = height;
    Screen::SetSize(width, height);
    return complete;
}

#ifndef __EMSCRIPTEN__
EGLDisplay SurfacelessDisplay() {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string ext = extensions != nullptr ? extensions : "";
    if (ext.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            EGLDisplay d =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    // Without the extension entry point Mesa still honours the platform variable.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}
#endif

#ifdef __EMSCRIPTEN__
// Phones report up to 3 or 4 device pixels per CSS pixel; drawing every one costs the GPU (or a
// software rasteriser) up to 9 times the work of 1x for little visible gain, and input that the
// page handles once per frame waits for it. The drawing buffer keeps at most this ratio...
constexpr double kMaxPixelRatio = 2.0;
// ...and at most the pixels of the interface's reference resolution (1080 x 1920).
constexpr double kMaxPixels = 1080.0 * 1920.0;

// Sizes the canvas's drawing buffer for its CSS size within the budget above (the page's CSS
// fills the viewport and follows rotation) and records it.
void FitCanvas() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    cssWidth = std::max(cssWidth, 1.0);
    cssHeight = std::max(cssHeight, 1.0);
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    ratio = std::min(ratio, std::sqrt(kMaxPixels / (cssWidth * cssHeight)));
    ratio = std::max(ratio, 0.25);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int current = 0, currentHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &current, &currentHeight);
    if (current != width || currentHeight != height)
        emscripten_set_canvas_element_size("#canvas", width, height);
    g_window.drawableWidth = width;
    g_window.drawableHeight = height;
    g_window.ratio = static_cast<float>(ratio);
}
#endif

}  // namespace

bool Platform::HasDisplay() {
#ifdef __EMSCRIPTEN__
    // The page's canvas.
    return true;
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool Platform::OpenWindow(const WindowOptions& options, std::string& error) {
    Close();
    // EGL under X11 too, so that windowed and offscreen runs share one GL ES path.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Touches are read as touches; a synthetic mouse would count every drag twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // With only X11 reachable, SDL would try Wayland first and complain about its runtime dir.
#ifndef __EMSCRIPTEN__
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SdlError("cannot start SDL video");
        return false;
    }
    g_window.videoInit = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    g_window.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (g_window.window == nullptr) {
        error = SdlError("cannot open a window");
        Close();
        return false;
    }
    g_window.context = SDL_GL_CreateContext(g_window.window);
    if (g_window.context == nullptr) {
        error = SdlError("cannot create a GL ES 3.0 context");
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(g_window.window, g_window.context);
    SetSwapInterval(Application::vSyncCount());
    RefreshDrawableSize();
    Application::SetFocus(true);
    return true;
}

bool Platform::OpenOffscreen(int width, int height, std::string& error) {
    Close();
#ifdef __EMSCRIPTEN__
    (void)width;
    (void)height;
    error = "the browser has no offscreen GL context; screenshots come from the page's canvas";
    return false;
#else
    OffscreenState& o = g_offscreen;
    if (o.display == EGL_NO_DISPLAY) {
        const EGLDisplay display = SurfacelessDisplay();
        if (display == EGL_NO_DISPLAY) {
            error = EglError("no surfaceless EGL display: eglGetDisplay");
            return false;
        }
        EGLint major = 0, minor = 0;
        if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
            error = EglError("eglInitialize");
            return false;
        }
        o.display = display;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        error = EglError("eglBindAPI(GLES)");
        Close();
        return false;
    }
    // No surface type: the default (window) matches no config on the surfaceless platform.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(o.display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        error = EglError("no GL ES 3 EGL config: eglChooseConfig");
        Close();
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    o.context = eglCreateContext(o.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (o.context == EGL_NO_CONTEXT) {
        error = EglError("eglCreateContext(GL ES 3.0)");
        Close();
        return false;
    }
    if (eglMakeCurrent(o.display, EGL_NO_SURFACE, EGL_NO_SURFACE, o.context) != EGL_TRUE) {
        error = EglError("eglMakeCurrent without a surface");
        Close();
        return false;
    }
    if (!MakeTarget(width > 0 ? width : 1, height > 0 ? height : 1)) {
        error = "the offscreen framebuffer is incomplete";
        Close();
        return false;
    }
    return true;
#endif
}

void Platform::Close() {
    if (g_window.context != nullptr) {
        SDL_GL_DeleteContext(g_window.context);
        g_window.context = nullptr;
    }
    if (g_window.window != nullptr) {
        SDL_DestroyWindow(g_window.window);
        g_window.window = nullptr;
    }
    if (g_window.videoInit) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_window.videoInit = false;
    }
    OffscreenState& o = g_offscreen;
#ifndef __EMSCRIPTEN__
    if (o.context != EGL_NO_CONTEXT) {
        if (o.fence != nullptr) glDeleteSync(o.fence);
        glDeleteFramebuffers(1, &o.framebuffer);
        glDeleteRenderbuffers(1, &o.color);
        glDeleteRenderbuffers(1, &o.depth);
        eglMakeCurrent(o.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(o.display, o.context);
    }
#endif
    // The display stays initialised for the rest of the program: terminating it unloads Mesa's
    // driver, which leaks (and the next open would load it again).
    const EGLDisplay display = o.display;
    o = OffscreenState{};
    o.display = display;
}

bool Platform::hasWindow() {
    return g_window.window != nullptr;
}

bool Platform::hasGL() {
    return g_window.context != nullptr || g_offscreen.context != EGL_NO_CONTEXT;
}

unsigned int Platform::framebuffer() {
    return g_offscreen.framebuffer;
}

void Platform::ResizeOffscreen(int width, int height) {
    if (g_offscreen.context == EGL_NO_CONTEXT) return;
    if (width == g_offscreen.width && height == g_offscreen.height) return;
    MakeTarget(width > 0 ? width : 1, height > 0 ? height : 1);
}

void Platform::SwapBuffers() {
    if (g_window.window != nullptr) SDL_GL_SwapWindow(g_window.window);
}

void Platform::FinishOffscreenFrame() {
#ifndef __EMSCRIPTEN__
    OffscreenState& o = g_offscreen;
    if (o.context == EGL_NO_CONTEXT) return;
    // Nothing presents an offscreen frame, so nothing waits for one either: the driver would
    // queue every frame's commands and memory would grow without end. One frame may be in flight.
    if (o.fence != nullptr) {
        glClientWaitSync(o.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(o.fence);
    }
    o.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

void Platform::SetSwapInterval(int interval) {
    if (g_window.context == nullptr) return;
    SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0);
}

float Platform::pixelsPerPoint() {
    if (g_window.window == nullptr) return 1.0f;
#ifdef __EMSCRIPTEN__
    return g_window.ratio;
#endif
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(g_window.window, &w, &h);
    SDL_GL_GetDrawableSize(g_window.window, &dw, &dh);
    return w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
}

int Platform::drawableHeight() {
    if (g_window.window == nullptr) return Screen::height();
#ifdef __EMSCRIPTEN__
    return g_window.drawableHeight;
#endif
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g_window.window, &dw, &dh);
    return dh;
}

void Platform::RefreshDrawableSize() {
    if (g_window.window == nullptr) return;
#ifdef __EMSCRIPTEN__
    // SDL sizes the canvas at the full device ratio on every resize; this puts the budget back.
    FitCanvas();
    Screen::SetSize(g_window.drawableWidth, g_window.drawableHeight);
    return;
#endif
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g_window.window, &dw, &dh);
    Screen::SetSize(dw, dh);
}

bool Platform::eventsReady() {
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

bool Platform::InitEvents(std::string& error) {
    if (eventsReady()) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = SdlError("cannot start SDL events");
        return false;
    }
    return true;
}

}  // namespace engine
