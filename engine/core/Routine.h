#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Coro.h"

namespace engine {

class Component;

// A routine: a coroutine that a component starts and the engine resumes once per frame, after
// Update. It may co_await NextFrame(), WaitSeconds(s), WaitSecondsRealtime(s), WaitUntil(pred)
// or another Routine, which then runs to its end before this one goes on.
class Routine {
public:
    enum class WaitKind : std::uint8_t { None, Frame, Scaled, Realtime, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        std::int64_t suspendedFrame = -1;
        std::function<bool()> predicate;
        coro::coroutine_handle<promise_type> child;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type();

        // True when the wait this routine is suspended on is over.
        bool Ready() const;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.Release()) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over; the caller destroys it.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a routine runs it at once; the awaiting one resumes after it has finished.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

    // Resumes h (or the innermost routine it waits on) when its wait is over; true once h is
    // done. The engine calls this once per frame per routine.
    static bool Advance(Handle h);

private:
    Handle handle_;
};

// Identifies a running routine for StopRoutine; zero is no routine.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct TimeAwaiter {
    Routine::WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate == nullptr || predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
inline NextFrameAwaiter NextFrame() {
    return {};
}
// Resumes once this many seconds of scaled game time have passed (at least one frame later).
inline TimeAwaiter WaitSeconds(float seconds) {
    return {Routine::WaitKind::Scaled, seconds};
}
// Resumes once this many seconds of unscaled time have passed (at least one frame later).
inline TimeAwaiter WaitSecondsRealtime(float seconds) {
    return {Routine::WaitKind::Realtime, seconds};
}
// Resumes on the first frame on which the predicate holds (at once if it already does).
inline UntilAwaiter WaitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

}  // namespace engine
