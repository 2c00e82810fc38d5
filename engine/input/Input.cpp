/*
 * Turns injected touch, mouse and key events into per-frame state that the getters read. The
 * Inject functions append to one queue, and ProcessFrame drains it in arrival order through Apply,
 * stopping at the first event that has to wait. Age must run before the frame's first Apply,
 * because it clears the marks Apply uses to tell whether a finger, button or key has already
 * changed. The state is static and unlocked, so calls from several threads must not overlap.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

std::vector<Input::TouchState> Input::touches_;
Input::ButtonState Input::buttons_[Input::kMouseButtons];
Input::ButtonState Input::keys_[static_cast<int>(KeyCode::Count)];
Vector2 Input::mousePosition_;
std::vector<Input::Event> Input::queue_;
std::size_t Input::queueHead_ = 0;
// Frame count for which Age last ran; -1 stands for none yet.
std::int64_t Input::agedFrame_ = -1;
bool Input::touchSupported_ = false;

int Input::touchCount() {
    return static_cast<int>(touches_.size());
}

// The assert stops a debug build; where asserts are compiled out, the range test still keeps the
// index inside the vector.
Touch Input::GetTouch(int index) {
    assert(index >= 0 && index < touchCount() && "touch index out of range");
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches_[static_cast<std::size_t>(index)].touch;
}

bool Input::touchSupported() {
    return touchSupported_;
}

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < kMouseButtons && buttons_[button].held;
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtons && buttons_[button].down;
}

bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kMouseButtons && buttons_[button].up;
}

Vector3 Input::mousePosition() {
    return {mousePosition_.x, mousePosition_.y, 0.0f};
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
    Event e;
    e.kind = Event::Kind::Touch;
    e.id = fingerId;
    e.phase = phase;
    e.position = position;
    queue_.push_back(e);
    // Set at once, even when the event itself stays queued, so touch support can read true while
    // touchCount() is still 0.
    touchSupported_ = true;
    ApplyIfFrameStarted();
}

void Input::InjectMouseButton(int button, bool down) {
    assert(button >= 0 && button < kMouseButtons && "mouse button out of range");
    if (button < 0 || button >= kMouseButtons) return;
    Event e;
    e.kind = Event::Kind::Button;
    e.id = button;
    e.down = down;
    queue_.push_back(e);
    ApplyIfFrameStarted();
}

bool Input::GetKey(KeyCode key) {
    const int k = static_cast<int>(key);
    return k >= 0 && k < static_cast<int>(KeyCode::Count) && keys_[k].held;
}

bool Input::GetKeyDown(KeyCode key) {
    const int k = static_cast<int>(key);
    return k >= 0 && k < static_cast<int>(KeyCode::Count) && keys_[k].down;
}

bool Input::GetKeyUp(KeyCode key) {
    const int k = static_cast<int>(key);
    return k >= 0 && k < static_cast<int>(KeyCode::Count) && keys_[k].up;
}

void Input::InjectKey(KeyCode key, bool down) {
    const int k = static_cast<int>(key);
    if (k < 0 || k >= static_cast<int>(KeyCode::Count)) return;
    Event e;
    e.kind = Event::Kind::Key;
    e.id = k;
    e.down = down;
    queue_.push_back(e);
    ApplyIfFrameStarted();
}

void Input::InjectMousePosition(Vector2 position) {
    Event e;
    e.kind = Event::Kind::Position;
    e.position = position;
    queue_.push_back(e);
    ApplyIfFrameStarted();
}

// ProcessFrame called from here finds agedFrame_ already current, so it skips Age and keeps the
// transitions made earlier in the frame.
void Input::ApplyIfFrameStarted() {
    // Inside a frame whose input step already ran (a pump or script module after InputModule)
    // the event belongs to this frame; between frames it waits for the next one.
    if (Engine::inFrame() && agedFrame_ == Time::frameCount()) ProcessFrame();
}

void Input::SetTouchSupported(bool supported) {
    touchSupported_ = supported;
}

void Input::ProcessFrame() {
    // Ageing a second time in one frame would wipe down and up flags before later readers saw
    // them.
    if (agedFrame_ != Time::frameCount()) {
        Age();
        agedFrame_ = Time::frameCount();
    }
    // A refused event also holds back everything behind it, which keeps the order across devices.
    // Press, release and mouse move queued together: the press applies now, the release and the
    // move one frame later.
    while (queueHead_ < queue_.size()) {
        if (!Apply(queue_[queueHead_])) break;
        ++queueHead_;
    }
    if (queueHead_ == queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
    } else if (queueHead_ > 0) {
        // Events wait for a later frame: move them to the front, in place.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queueHead_));
        queueHead_ = 0;
    }
}

void Input::Reset() {
    touches_.clear();
    for (ButtonState& b : buttons_)
        b = ButtonState{};
    for (ButtonState& k : keys_)
        k = ButtonState{};
    mousePosition_ = Vector2::Zero();
    queue_.clear();
    queueHead_ = 0;
    agedFrame_ = -1;
    touchSupported_ = false;
}

void Input::Age() {
    // Ended touches must go before the loop below, which sets every remaining phase to Stationary
    // and would hide that they had ended.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const TouchState& t) {
                                      return t.touch.phase == TouchPhase::Ended ||
                                             t.touch.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (TouchState& t : touches_) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = Vector2::Zero();
        t.changedThisFrame = false;
    }
    for (ButtonState& b : buttons_) {
        b.down = false;
        b.up = false;
    }
    for (ButtonState& k : keys_) {
        k.down = false;
        k.up = false;
    }
}

Input::TouchState* Input::FindTouch(int fingerId) {
    for (TouchState& t : touches_) {
        if (t.touch.fingerId == fingerId) return &t;
    }
    return nullptr;
}

bool Input::Apply(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Position:
            mousePosition_ = e.position;
            return true;
        case Event::Kind::Button:
        case Event::Kind::Key: {
            // The id indexes without a check here because InjectKey and InjectMouseButton drop
            // values out of range before queueing.
            ButtonState& b = e.kind == Event::Kind::Key ? keys_[e.id] : buttons_[e.id];
            // A repeated press or release changes nothing and is consumed, so key repeat does not
            // raise down again.
            if (b.held == e.down) return true;
            // A press and a release in one frame would hide one of them.
            if (b.down || b.up) return false;
            b.held = e.down;
            b.down = e.down;
            b.up = !e.down;
            return true;
        }
        case Event::Kind::Touch:
            break;
    }
    TouchState* t = FindTouch(e.id);
    // This holds back moves too: a Moved right after Began waits a frame, so readers see the Began
    // phase first.
    if (t != nullptr && t->changedThisFrame) return false;
    switch (e.phase) {
        case TouchPhase::Began:
            // A Began for a finger already listed restarts that touch in its old slot, so its
            // index does not change.
            if (t == nullptr) {
                touches_.push_back(TouchState{});
                t = &touches_.back();
            }
            t->touch = Touch{e.id, TouchPhase::Began, e.position, Vector2::Zero()};
            t->changedThisFrame = true;
            return true;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // A move of a finger that never went down is lost, as on a real device.
            if (t == nullptr) return true;
            // Several moves in one frame add up: from x 10 to 14 to 20 gives 4 + 6 = 10.
            t->touch.deltaPosition += e.position - t->touch.position;
            t->touch.position = e.position;
            // An event at the unchanged position leaves the phase at the Stationary that Age set.
            if (t->touch.deltaPosition != Vector2::Zero()) t->touch.phase = TouchPhase::Moved;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (t == nullptr) return true;
            t->touch.deltaPosition += e.position - t->touch.position;
            t->touch.position = e.position;
            t->touch.phase = e.phase;
            // Makes a new Began of this finger wait until Age has removed the ended touch; it then
            // joins at the end of the list.
            t->changedThisFrame = true;
            return true;
    }
    return true;
}

}  // namespace engine
