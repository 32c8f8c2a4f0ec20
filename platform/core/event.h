#pragma once
// Multicast callbacks. Handlers run synchronously inside Invoke, in subscription order.
// A handler may subscribe, unsubscribe (itself or others) or destroy things while the event runs:
// removal only marks the slot; slots are compacted when no invocation is running.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nk {

using Subscription = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Subscription Subscribe(Handler h) {
        Subscription id = ++state_->next_id;
        state_->slots.push_back({id, std::move(h)});
        return id;
    }
    Event& operator+=(Handler h) { Subscribe(std::move(h)); return *this; }

    void Unsubscribe(Subscription id) {
        for (auto& s : state_->slots)
            if (s.id == id) s.handler = nullptr;
        compact();
    }
    void Clear() {
        for (auto& s : state_->slots) s.handler = nullptr;
        compact();
    }
    [[nodiscard]] size_t Count() const {
        size_t n = 0;
        for (auto& s : state_->slots) n += s.handler ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        // The state is kept alive by a local reference: a handler may destroy the owner of this event.
        std::shared_ptr<State> keep = state_;
        keep->depth++;
        // Only handlers present at the start run; ones added during the call wait for the next one.
        size_t n = keep->slots.size();
        for (size_t i = 0; i < n && i < keep->slots.size(); ++i) {
            if (!keep->slots[i].handler) continue;
            Handler h = keep->slots[i].handler;  // a copy: the slot may be cleared while it runs
            h(args...);
        }
        keep->depth--;
        if (keep->depth == 0) compact_state(*keep);
    }
    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

private:
    struct Slot {
        Subscription id;
        Handler handler;
    };
    struct State {
        std::vector<Slot> slots;
        Subscription next_id = 0;
        int depth = 0;
    };
    static void compact_state(State& st) {
        std::erase_if(st.slots, [](const Slot& s) { return !s.handler; });
    }
    void compact() {
        if (state_->depth == 0) compact_state(*state_);
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace nk
