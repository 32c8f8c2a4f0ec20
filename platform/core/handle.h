#pragma once
// Weak handles: a handle reads as empty once its object or component is destroyed, so nothing
// holds a raw pointer past the end of what it points to.
#include <memory>
#include <type_traits>

namespace nk {

struct LifeToken {
    bool alive = true;
};
using Life = std::shared_ptr<LifeToken>;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : ptr_(p) {
        if (p) life_ = p->life_token();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& o) : life_(o.token()), ptr_(o.get()) {}

    [[nodiscard]] T* get() const noexcept { return life_ && life_->alive ? ptr_ : nullptr; }
    [[nodiscard]] T* operator->() const noexcept { return get(); }
    [[nodiscard]] T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    [[nodiscard]] bool expired() const noexcept { return get() == nullptr; }
    void reset() noexcept { life_.reset(); ptr_ = nullptr; }
    [[nodiscard]] const Life& token() const noexcept { return life_; }
    friend bool operator==(const Handle& a, const Handle& b) noexcept { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) noexcept { return a.get() == b; }

private:
    Life life_;
    T* ptr_ = nullptr;
};

}  // namespace nk
