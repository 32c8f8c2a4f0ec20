/*
 * Collects pointer, key and wheel input between frames and hands it out once a frame. BeginFrame
 * must come before Dispatch: it turns the pending keys and wheel steps into this frame's values
 * and empties the event list, which Dispatch then refills while routing the queued events. A press
 * looks for a receiver to own the pointer; moves and the release go straight to that owner.
 * Receivers are held as raw pointers, so one must be removed before it is destroyed.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace nk {

void Input::BeginFrame() {
    keysDown_ = std::move(keysPending_);
    keysPending_.clear();
    wheel_ = wheelPending_;
    wheelPending_ = 0;
    frameEvents_.clear();
}

void Input::Dispatch() {
    // Taking the queue first means an event fed by a handler waits for the next Dispatch and
    // cannot disturb this loop.
    auto events = std::move(queue_);
    queue_.clear();
    for (const PointerEvent& ev : events) {
        frameEvents_.push_back(ev);
        auto owner = std::find_if(owned_.begin(), owned_.end(), [&](const Owned& o) { return o.pointer == ev.pointer; });
        auto down = std::find_if(down_.begin(), down_.end(), [&](auto& d) { return d.first == ev.pointer; });
        switch (ev.phase) {
            case PointerPhase::Press: {
                if (down == down_.end()) down_.push_back({ev.pointer, ev.screen});
                if (owner != owned_.end()) break;  // a press of a pointer already held: ignore
                // Receivers may be added or removed by a handler; walk a sorted copy.
                auto order = receivers_;
                // Stable, so receivers of equal priority keep the order in which they were added.
                std::stable_sort(order.begin(), order.end(), [](PointerReceiver* a, PointerReceiver* b) {
                    return a->PointerPriority() > b->PointerPriority();
                });
                for (PointerReceiver* r : order) {
                    if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) continue;
                    if (r->OnPointerPress(ev.pointer, ev.screen)) {
                        owned_.push_back({ev.pointer, r, ev.screen});
                        break;
                    }
                }
                break;
            }
            case PointerPhase::Move:
                if (down != down_.end()) down->second = ev.screen;
                if (owner != owned_.end()) {
                    owner->last = ev.screen;
                    owner->receiver->OnPointerMove(ev.pointer, ev.screen);
                }
                break;
            case PointerPhase::Release:
                if (down != down_.end()) down_.erase(down);
                if (owner != owned_.end()) {
                    PointerReceiver* r = owner->receiver;
                    // Ownership ends before the call, so a handler that changes owned_ cannot
                    // leave this iterator dangling.
                    owned_.erase(owner);
                    r->OnPointerRelease(ev.pointer, ev.screen);
                }
                break;
        }
    }
}

bool Input::IsPointerDown(int pointer) const {
    return std::any_of(down_.begin(), down_.end(), [&](auto& d) { return d.first == pointer; });
}

Vec2 Input::PointerPosition(int pointer) const {
    for (auto& d : down_)
        if (d.first == pointer) return d.second;
    return {};
}

void Input::AddReceiver(PointerReceiver* r) {
    if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) receivers_.push_back(r);
}

void Input::Forget() {
    // Emptied first, so a cancel handler already finds no pointer owned; events it feeds are
    // cleared below.
    auto owned = std::exchange(owned_, {});
    for (const Owned& o : owned) o.receiver->OnPointerCancel(o.pointer);
    queue_.clear();
    frameEvents_.clear();
    keysPending_.clear();
    keysDown_.clear();
    wheelPending_ = wheel_ = 0;
    down_.clear();
}

void Input::RemoveReceiver(PointerReceiver* r) {
    std::erase(receivers_, r);
    // Ownership is dropped without OnPointerCancel, and the pointer itself still counts as down.
    std::erase_if(owned_, [r](const Owned& o) { return o.receiver == r; });
}

}  // namespace nk
