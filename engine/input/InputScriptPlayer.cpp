/*
 * Walks the script's frame-sorted entries once and injects the ones that are due into Input.
 * PollEvents moves entries whose frame has come into active_, and Play then runs each active one
 * until it reports that it is done. Single events finish in one call, while a drag stays active
 * and keeps its progress in step. Positions go through Point, which turns them into pixels of the
 * present screen.
 */
#include "engine/input/InputScriptPlayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

using Entry = InputScript::Entry;

InputScriptPlayer::InputScriptPlayer(InputScript script) : script_(std::move(script)) {
    active_.reserve(script_.maxOverlap());
}

void InputScriptPlayer::PollEvents() {
    const std::int64_t frame = Time::frameCount();
    const std::vector<Entry>& entries = script_.entries();
    while (next_ < entries.size() && entries[next_].frame <= frame) {
        // Entries that act on one frame play in the order they were written.
        const std::uint32_t order = entries[next_].order;
        // active_ stays sorted by written order although entries arrive by frame: an event written
        // first for frame 50 goes ahead of a drag written second that began on frame 40.
        const auto at = std::upper_bound(
            active_.begin(), active_.end(), order,
            [&](std::uint32_t o, const Active& a) { return o < entries[a.entry].order; });
        active_.insert(at, Active{next_, 0});
        ++next_;
    }
    // Unfinished entries move down over finished ones, which keeps their order and the vector's
    // capacity.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (!Play(active_[i], frame)) active_[kept++] = active_[i];
    }
    active_.resize(kept);
}

bool InputScriptPlayer::Point(const Entry& e, Vector2 point, bool touch, TouchPhase phase) {
    Vector2 pixel;
    // Only screen pixels are scaled, and only when the script names a size: x 270 from a 540 wide
    // screen becomes 540 on a 1080 wide one.
    if (e.space == 0 && script_.screenWidth() > 0 &&
        (Screen::width() != script_.screenWidth() || Screen::height() != script_.screenHeight())) {
        // Pixels of another screen size land where they were on that screen.
        point.x *= static_cast<float>(Screen::width()) / static_cast<float>(script_.screenWidth());
        point.y *=
            static_cast<float>(Screen::height()) / static_cast<float>(script_.screenHeight());
    }
    if (!InputScript::PlacePoint(e.space, point, pixel)) {
        if (!warned_) {
            std::fprintf(stderr,
                         "input script: a \"%s\" point of frame %lld cannot be placed yet; "
                         "events that cannot be placed are skipped\n",
                         InputScript::SpaceName(e.space).c_str(),
                         static_cast<long long>(Time::frameCount()));
            warned_ = true;
        }
        return false;
    }
    if (touch) {
        Input::InjectTouch(e.id, phase, pixel);
    } else {
        Input::InjectMousePosition(pixel);
    }
    return true;
}

bool InputScriptPlayer::Play(Active& a, std::int64_t frame) {
    const Entry& e = script_.entries()[a.entry];
    switch (e.kind) {
        case Entry::Kind::MousePosition:
            Point(e, e.position, false, TouchPhase::Began);
            return true;
        case Entry::Kind::MouseButton:
            Input::InjectMouseButton(e.id, e.down);
            return true;
        case Entry::Kind::Touch:
            Point(e, e.position, true, e.phase);
            return true;
        case Entry::Kind::Drag:
            break;
    }
    // Step i of a drag falls on frame e.frame + i; a late player catches up to the last one due.
    const std::int64_t due = std::min(frame - e.frame, e.frames + 1);
    // Nothing new is due when this frame has been played already.
    if (due < a.step) return false;
    if (a.step == 0) {
        const bool placed = Point(e, e.position, e.touch, TouchPhase::Began);
        if (placed && !e.touch) Input::InjectMouseButton(0, true);
        a.step = 1;
    }
    // A drag of 20 frames first polled 5 frames late presses, then moves straight to t = 5/20 =
    // 0.25. On the release frame due is 21, so move is capped at 20 and skipped if step 20 was
    // already played.
    const std::int64_t move = std::min(due, e.frames);
    if (move >= a.step) {
        const float t = static_cast<float>(move) / static_cast<float>(e.frames);
        Point(e, Vector2::LerpUnclamped(e.position, e.to, t), e.touch, TouchPhase::Moved);
    }
    a.step = due + 1;
    if (due <= e.frames) return false;
    if (e.touch) {
        Point(e, e.to, true, TouchPhase::Ended);
    } else {
        Input::InjectMouseButton(0, false);
    }
    return true;
}

}  // namespace engine
