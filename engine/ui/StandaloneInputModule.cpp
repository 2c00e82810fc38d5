/*
 * Turns touch or mouse input into press, move and release steps on one shared pointer state. A
 * press ray-casts, picks the object that takes it and sends pointer-down; moves can only cancel
 * the click; a release sends pointer-up, then a click if the same object is still under the
 * pointer. Process drives this once per call, and down_ ties moves and releases to an earlier
 * press.
 */
#include "engine/ui/StandaloneInputModule.h"

#include "engine/content/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// Send collects into a fixed array of this size; matching components beyond it are not called.
constexpr std::size_t kMaxHandlers = 8;

template <class H>
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.components()) {
        // Disabled components don't count, so the search in HandlerAbove goes on to the parent.
        if (ComponentCast<H>(c.get()) != nullptr && c->isActiveAndEnabled()) return true;
    }
    return false;
}

// The object at or above hit that handles H; null when none does.
template <class H>
GameObject* HandlerAbove(GameObject* hit) {
    for (GameObject* go = hit; go != nullptr; go = go->parentObject()) {
        if (HasHandler<H>(*go)) return go;
    }
    return nullptr;
}

// Calls fn on every enabled H of go; collected first, since a handler may change the object.
template <class H, class F>
void Send(GameObject* go, F fn) {
    if (go == nullptr) return;
    Ref<Component> targets[kMaxHandlers];
    std::size_t n = 0;
    for (const auto& c : go->components()) {
        if (n < kMaxHandlers && ComponentCast<H>(c.get()) != nullptr) targets[n++] = c.get();
    }
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = targets[i].get();
        H* handler = ComponentCast<H>(c);
        // Checked again right before each call, since an earlier handler may have disabled this
        // one.
        if (handler == nullptr || !c->isActiveAndEnabled()) continue;
        fn(*handler);
    }
}

}  // namespace

GameObject* StandaloneInputModule::FirstHit(Vector2 position) {
    // Presses and releases are rare: lay out first, so a canvas made this frame is hit where
    // it will be drawn.
    Canvas::ForceUpdateCanvases();
    hits_.clear();
    pointer_.position = position;
    // Without an event system the list stays empty and the result is null.
    if (EventSystem* es = EventSystem::current()) es->RaycastAll(pointer_, hits_);
    return hits_.empty() ? nullptr : hits_.front().gameObject;
}

void StandaloneInputModule::Press(Vector2 position) {
    down_ = true;
    pointer_.pressPosition = position;
    pointer_.dragging = false;
    GameObject* hit = FirstHit(position);
    pointer_.pointerPressRaycast = hit;
    GameObject* press = HandlerAbove<IPointerDownHandler>(hit);
    // Click handlers are searched only when no pointer-down handler exists anywhere from the hit
    // up to the root.
    if (press == nullptr) press = HandlerAbove<IPointerClickHandler>(hit);
    pointer_.pointerPress = press;
    pointer_.eligibleForClick = press != nullptr;
    Send<IPointerDownHandler>(press, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
}

void StandaloneInputModule::Move(Vector2 position) {
    pointer_.position = position;
    const EventSystem* es = EventSystem::current();
    const float threshold = es != nullptr ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
    // Squares are compared to avoid a root. With a threshold of 10, a move of (6, 8) gives 100 and
    // still clicks, while (8, 8) gives 128 and drags. Moving back does not restore the click.
    if ((position - pointer_.pressPosition).SqrMagnitude() > threshold * threshold) {
        pointer_.dragging = true;
        pointer_.eligibleForClick = false;
    }
}

void StandaloneInputModule::Release(Vector2 position) {
    // The release position counts as a move, so a jump past the threshold in the last frame still
    // cancels the click.
    Move(position);
    down_ = false;
    GameObject* press = pointer_.pointerPress.get();
    // Pointer-up goes to the object that took the press, wherever the pointer is now, and before
    // any click.
    Send<IPointerDownHandler>(press, [this](IPointerDownHandler& h) { h.OnPointerUp(pointer_); });
    if (press != nullptr && pointer_.eligibleForClick) {
        GameObject* under = HandlerAbove<IPointerClickHandler>(FirstHit(position));
        if (under == press) {
            Send<IPointerClickHandler>(
                press, [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
        }
    }
    pointer_.pointerPress = nullptr;
    pointer_.eligibleForClick = false;
    pointer_.dragging = false;
}

void StandaloneInputModule::Process() {
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        switch (t.phase) {
            case TouchPhase::Began:
                pointer_.pointerId = t.fingerId;
                Press(t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (down_) Move(t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (down_) Release(t.position);
                break;
        }
        // While a finger is down the mouse is not read, so one contact is not handled twice.
        return;
    }
    const Vector3 m = Input::mousePosition();
    const Vector2 pos{m.x, m.y};
    if (Input::GetMouseButtonDown(0)) {
        pointer_.pointerId = -1;
        Press(pos);
    }
    // A separate test, not an else of the one above, so a button pressed and released within one
    // frame gets both steps.
    if (Input::GetMouseButtonUp(0)) {
        if (down_) Release(pos);
    } else if (down_ && Input::GetMouseButton(0)) {
        Move(pos);
    }
}

void StandaloneInputModule::Reflect(TypeBuilder<StandaloneInputModule>&) {}

}  // namespace engine
