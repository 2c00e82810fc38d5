/*
 * Drives coroutines that wait across frames. Each awaiter's await_suspend records in the promise
 * what is waited for and the current frame; Advance later checks Ready and resumes. A routine
 * awaiting another keeps it as child, so the parent's promise owns that frame and destroys it if
 * the parent dies first.
 */
#include "engine/core/Routine.h"

#include <cstdio>
#include <exception>

#include "engine/core/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    std::fputs("routine: unhandled exception\n", stderr);
    std::terminate();
}

Routine::promise_type::~promise_type() {
    if (child) child.destroy();
}

bool Routine::promise_type::Ready() const {
    // A routine never resumes on the frame it suspended.
    if (Time::frameCount() <= suspendedFrame) return false;
    switch (wait) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::Scaled:
            // The tolerance absorbs rounding in summed frame deltas: a wait until 1.0 ends at a
            // clock of 0.9999999999 instead of one frame later.
            return Time::timeAsDouble() + 1e-9 >= until;
        case WaitKind::Realtime:
            return Time::realtimeAsDouble() + 1e-9 >= until;
        case WaitKind::Until:
            return predicate == nullptr || predicate();
    }
    return true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.Release();
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Returning false resumes the parent at once, so a child that finishes in its first run costs no
// frame.
bool Routine::await_suspend(Handle parent) {
    Handle child = Release();
    if (!child) return false;
    child.resume();
    if (child.done()) {
        child.destroy();
        return false;
    }
    parent.promise().wait = WaitKind::None;
    parent.promise().suspendedFrame = Time::frameCount();
    parent.promise().child = child;
    return true;
}

// Recurses to the innermost child. When that one finishes, its frame is destroyed and the parent
// resumes within the same call, without a Ready check of its own.
bool Routine::Advance(Handle h) {
    promise_type& p = h.promise();
    if (p.child) {
        if (!Advance(p.child)) return false;
        p.child.destroy();
        p.child = {};
    } else if (!p.Ready()) {
        return false;
    }
    h.resume();
    return h.done();
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::WaitKind::Frame;
    h.promise().suspendedFrame = Time::frameCount();
}

void TimeAwaiter::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = kind;
    p.suspendedFrame = Time::frameCount();
    p.until =
        (kind == Routine::WaitKind::Scaled ? Time::timeAsDouble() : Time::realtimeAsDouble()) +
        seconds;
}

void UntilAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Until;
    p.suspendedFrame = Time::frameCount();
    p.predicate = std::move(predicate);
}

}  // namespace engine
