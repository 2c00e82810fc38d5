#pragma once

#include <string>

namespace engine {

// The window, the GL ES 3.0 context and what draws into it: an SDL window with its default
// framebuffer, or an offscreen surfaceless EGL context drawing into a framebuffer object for
// headless runs that want pixels. At most one of the two is open at a time.
class Platform {
public:
    struct WindowOptions {
        std::string title = "Burrow";
        // Window size in screen points; the drawable size in pixels feeds Screen.
        int width = 540;
        int height = 960;
        bool resizable = true;
    };

    // True when a display server is reachable (X11 or Wayland environment); the program
    // refuses a windowed run without one.
    static bool HasDisplay();

    // Opens the window with a GLES 3.0 context, sets Screen to its drawable size and the swap
    // interval to Application::vSyncCount(). False, with the reason, when it cannot.
    static bool OpenWindow(const WindowOptions& options, std::string& error);
    // Opens an offscreen GLES 3.0 context with a width x height pixel target and sets Screen to
    // that size; works without any display. False, with the reason, when no GL is available.
    static bool OpenOffscreen(int width, int height, std::string& error);
    // Closes the window or offscreen context; safe when nothing is open.
    static void Close();

    static bool hasWindow();
    // True while a window or offscreen context is current.
    static bool hasGL();
    // The GL framebuffer to draw into: 0 for a window, the offscreen target otherwise.
    static unsigned int framebuffer();
    // Re-sizes the offscreen target (pixels); a window follows its own size instead.
    static void ResizeOffscreen(int width, int height);

    // Shows the frame drawn into the window; nothing for an offscreen context.
    static void SwapBuffers();
    // Ends a frame drawn into the offscreen framebuffer: waits for the one before it, so that
    // frames never queue up in the driver. Does nothing without an offscreen context.
    static void FinishOffscreenFrame();
    // 0 presents at once, 1 waits for every vertical blank; a no-op without a window.
    static void SetSwapInterval(int interval);

    // The window's drawable size in pixels over its size in points (2 on a high-DPI screen).
    static float pixelsPerPoint();
    // The window's drawable height in pixels (Screen::height() when there is no window).
    static int drawableHeight();
    // Re-reads the drawable size into Screen after the window changed size.
    static void RefreshDrawableSize();

    // Whether SDL's event subsystem is running (it is with a window, or after InitEvents).
    static bool eventsReady();
    // Starts SDL's event subsystem without video (tests that push SDL events use it).
    static bool InitEvents(std::string& error);
};

}  // namespace engine
