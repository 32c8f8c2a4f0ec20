#pragma once
// Pointer and keyboard input. Every touch finger is a pointer of its own; the mouse is pointer 0.
// A press goes to the first receiver (highest priority first) that accepts it; that receiver then
// owns the pointer's moves and its release, wherever they happen.
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace nk {

enum class Key : int {
    Unknown = 0, Space, Escape, Enter, Backspace, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, F1, F2, F3, F12,
};

enum class PointerPhase { Press, Move, Release };

struct PointerEvent {
    int pointer = 0;        // 0 for the mouse, 1.. for touch fingers
    PointerPhase phase = PointerPhase::Press;
    Vec2 screen{};          // pixels, origin top-left, y down (as the window reports)
};

// Something that can take pointers: the widget toolkit, a drag surface of the battlefield.
class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    [[nodiscard]] virtual int PointerPriority() const { return 0; }
    // Return true to take the pointer until its release.
    virtual bool OnPointerPress(int pointer, Vec2 screen) = 0;
    virtual void OnPointerMove(int /*pointer*/, Vec2 /*screen*/) {}
    virtual void OnPointerRelease(int /*pointer*/, Vec2 /*screen*/) {}
    // The receiver should forget the pointer (it was taken away, e.g. the scene changed).
    virtual void OnPointerCancel(int /*pointer*/) {}
};

class Input {
public:
    // Back ends (and tests) feed events; they are dispatched in Dispatch, once per frame.
    void Press(int pointer, Vec2 screen) { queue_.push_back({pointer, PointerPhase::Press, screen}); }
    void Move(int pointer, Vec2 screen) { queue_.push_back({pointer, PointerPhase::Move, screen}); }
    void Release(int pointer, Vec2 screen) { queue_.push_back({pointer, PointerPhase::Release, screen}); }
    void KeyPress(Key k) { keysPending_.insert(k); }
    // The mouse wheel: steps up (positive) or down, and where the mouse is without a button held.
    void Wheel(float steps) { wheelPending_ += steps; }
    void Hover(Vec2 screen) { hover_ = screen; }
    // The pointer events and keys fed since the last frame, taken out before they are dispatched
    // (a recorder tidies them and feeds them back; a replay drops the live ones).
    [[nodiscard]] std::vector<PointerEvent> TakeQueued() { return std::exchange(queue_, {}); }
    [[nodiscard]] std::set<Key> TakeKeys() { return std::exchange(keysPending_, {}); }
    // Takes one key out of those fed since the last frame (the engine's own keys): whether it was there.
    bool TakeKey(Key k) { return keysPending_.erase(k) != 0; }

    // Forgets every pointer held and every event and key not yet dispatched, as if nothing had
    // been touched: a receiver holding a pointer is told it lost it.
    void Forget();

    // Called by the world at the start of every frame.
    void BeginFrame();
    void Dispatch();

    [[nodiscard]] bool KeyDown(Key k) const { return keysDown_.count(k) != 0; }
    // Wheel steps of this frame (positive: away from the user) and the mouse's last position.
    [[nodiscard]] float WheelSteps() const noexcept { return wheel_; }
    [[nodiscard]] Vec2 HoverPosition() const noexcept { return hover_; }
    [[nodiscard]] const std::vector<PointerEvent>& Events() const noexcept { return frameEvents_; }
    [[nodiscard]] bool IsPointerDown(int pointer) const;
    [[nodiscard]] Vec2 PointerPosition(int pointer) const;

    void AddReceiver(PointerReceiver* r);
    void RemoveReceiver(PointerReceiver* r);

    // The screen (window drawable) size in pixels.
    Vec2 screenSize{1280, 720};

private:
    struct Owned {
        int pointer;
        PointerReceiver* receiver;
        Vec2 last;
    };
    std::vector<PointerEvent> queue_;
    std::vector<PointerEvent> frameEvents_;
    std::set<Key> keysPending_, keysDown_;
    float wheelPending_ = 0, wheel_ = 0;
    Vec2 hover_{};
    std::vector<PointerReceiver*> receivers_;
    std::vector<Owned> owned_;
    std::vector<std::pair<int, Vec2>> down_;
};

}  // namespace nk
