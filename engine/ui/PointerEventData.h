#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {

// One pointer's state as the event system sees it: where it is and where it went down, what
// it pressed, and whether it has moved too far to click. Screen pixels, y up.
struct PointerEventData {
    int pointerId = -1;
    Vector2 position;
    Vector2 pressPosition;
    // The object that took the press (the nearest one with a click handler), or null.
    Ref<GameObject> pointerPress;
    // What the ray hit first at the press.
    Ref<GameObject> pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
};

// A component that reacts to a click (press and release on it within the drag threshold).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

// A component that reacts to a press or release that began on it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace engine
