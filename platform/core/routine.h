#pragma once
// Routines: timed sequences written as C++20 coroutines and owned by a behaviour.
//
//   nk::Routine Blink(nk::Handle<Sprite> s, float every) {   // parameters by value: the routine
//       for (;;) { co_await nk::wait(every); ... }          // outlives its caller's references
//   }
//   StartRoutine(Blink(sprite, 0.5f));
//
// A routine starts at once and runs until its first wait. A routine may co_await another Routine,
// which then runs to its end inside it. See Scheduler for when each kind of wait resumes.
//
// No await_suspend here returns a handle: passing control from one coroutine to another that way
// needs tail calls, which WebAssembly in older phone browsers lacks. Instead an awaited routine and
// a finished routine's awaiter are handed to the scheduler, which resumes them one after another
// (see Scheduler::resume); the order of resumption is the same.
#include <cstdint>
#include <exception>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
namespace nk::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace nk::coro
#else
// Older libc++ (the browser build's) ships the coroutine types under std::experimental only.
#include <experimental/coroutine>
namespace nk::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace nk::coro
#endif

namespace nk {

class Scheduler;
struct RoutineEntry;

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, PhysicsStep, EndOfFrame };

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;               // the scheduler slot of the outermost routine
        coro::coroutine_handle<> continuation;       // the routine that awaits this one, if any
        Routine get_return_object() noexcept { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            // Hands the awaiting routine, if any, to the scheduler to resume next.
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) noexcept : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    ~Routine() { reset(); }
    [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(h_); }
    [[nodiscard]] bool done() const noexcept { return !h_ || h_.done(); }
    Handle release() noexcept { return std::exchange(h_, {}); }

    // Awaiting a routine runs it inside the awaiting one: the awaiting routine suspends and the
    // scheduler resumes this one straight away.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    void await_suspend(coro::coroutine_handle<P> parent) noexcept {
        h_.promise().entry = parent.promise().entry;
        h_.promise().continuation = parent;
        hand_over(parent.promise().entry, h_);
    }
    void await_resume() const noexcept {}

private:
    static void hand_over(RoutineEntry* entry, coro::coroutine_handle<> next) noexcept;
    void reset() noexcept {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// The awaitable every wait returns.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

// Seconds of game time: stands still while the time scale is 0.
[[nodiscard]] inline WaitAwaiter wait(double seconds) noexcept { return {WaitKind::GameTime, seconds}; }
// Seconds of real time, whatever the time scale.
[[nodiscard]] inline WaitAwaiter wait_real(double seconds) noexcept { return {WaitKind::RealTime, seconds}; }
// Until the next frame's update.
[[nodiscard]] inline WaitAwaiter next_frame() noexcept { return {WaitKind::NextFrame, 0}; }
// Until just after the next physics step (contacts of that step already delivered).
[[nodiscard]] inline WaitAwaiter next_physics_step() noexcept { return {WaitKind::PhysicsStep, 0}; }
// Until the end of this frame, after everything has updated and been drawn.
[[nodiscard]] inline WaitAwaiter end_of_frame() noexcept { return {WaitKind::EndOfFrame, 0}; }

using RoutineId = uint64_t;

}  // namespace nk
