#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

// The pointer state of the current frame: touches and the mouse. Events from the platform,
// from input scripts and from tests queue up and are applied at the start of a frame by
// InputModule; a transition (touch Began or Ended, button down or up) is visible for exactly one
// frame, and a second transition of the same finger or button waits for the next frame.
class Input {
public:
    // Left, right and middle mouse buttons.
    static constexpr int kMouseButtons = 3;

    static int touchCount();
    // The touch at index 0..touchCount()-1, in the order the fingers went down; an index out of
    // range is a programmer error and gives a default Touch.
    static Touch GetTouch(int index);
    // True once the platform reported a touch device or any touch arrived.
    static bool touchSupported();

    // Held this frame; buttons 0 left, 1 right, 2 middle (others read false).
    static bool GetMouseButton(int button);
    // Went down this frame.
    static bool GetMouseButtonDown(int button);
    // Went up this frame.
    static bool GetMouseButtonUp(int button);
    // Keys, with the same one-frame transitions as the mouse buttons.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Pixels, y up from the bottom edge; z is 0.
    static Vector3 mousePosition();

    // Queue events as the platform would deliver them. Between frames they take effect at the
    // next frame's input step; inside a frame whose input step already ran, at once. Positions
    // in pixels, y up.
    static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(Vector2 position);
    static void InjectKey(KeyCode key, bool down);

    // Platform: whether a touch device exists.
    static void SetTouchSupported(bool supported);
    // Input step of a frame: ages last frame's transitions, then applies queued events. Runs
    // once per frame; further calls in the same frame only apply newly queued events.
    static void ProcessFrame();
    // Forgets every touch, button, queued event and the touch-support flag.
    static void Reset();

private:
    struct Event {
        enum class Kind { Touch, Button, Position, Key };
        Kind kind = Kind::Touch;
        int id = 0;  // finger id, button or key
        TouchPhase phase = TouchPhase::Began;
        bool down = false;
        Vector2 position;
    };
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct TouchState {
        Touch touch;
        bool changedThisFrame = false;  // Began or Ended/Canceled arrived this frame
    };

    static void Age();
    static void ApplyIfFrameStarted();
    // False when the event must wait for the next frame.
    static bool Apply(const Event& e);
    static TouchState* FindTouch(int fingerId);

    static std::vector<TouchState> touches_;
    static ButtonState buttons_[kMouseButtons];
    static ButtonState keys_[static_cast<int>(KeyCode::Count)];
    static Vector2 mousePosition_;
    // Events not yet applied, from queueHead_ on; the vector keeps its room frame to frame.
    static std::vector<Event> queue_;
    static std::size_t queueHead_;
    static std::int64_t agedFrame_;
    static bool touchSupported_;
};

}  // namespace engine
