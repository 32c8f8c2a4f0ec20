#include "platform/render/components.h"

#include <algorithm>
#include <mutex>

#include "platform/core/world.h"

namespace nk {

namespace {
thread_local long g_seq = 0;  // per thread, as a world is stepped on one
std::vector<std::string>& layers() {
    static std::vector<std::string> l{"Background", "Default", "Upper", "UpOfUp"};
    return l;
}
}  // namespace

int SortingLayerIndex(const std::string& name) {
    // A layer named for the first time keeps its place for every world, whichever thread asks.
    static std::mutex m;
    std::lock_guard lock(m);
    auto& l = layers();
    auto it = std::find(l.begin(), l.end(), name);
    if (it != l.end()) return static_cast<int>(it - l.begin());
    l.push_back(name);
    return static_cast<int>(l.size() - 1);
}

void Renderable::OnAttach() {
    seq_ = ++g_seq;
    GetWorld().Register(typeid(Renderable), this);
}

void Renderable::OnDetach() { GetWorld().Unregister(typeid(Renderable), this); }

void TrailRenderer::Sample(double now) {
    if (emitting) {
        Vec2 p = GetObject().Position();
        if (points_.empty() || (points_.back().p - p).SqrLength() > 1e-4f) points_.push_back({p, now});
        else points_.back().t = now;
    }
    std::erase_if(points_, [&](const Point& q) { return now - q.t > time; });
}

}  // namespace nk
