#include "platform/render/components.h"

#include <algorithm>

#include "platform/core/world.h"

namespace nk {

namespace {
long g_seq = 0;
std::vector<std::string>& layers() {
    static std::vector<std::string> l{"Background", "Default", "Upper", "UpOfUp"};
    return l;
}
}  // namespace

int SortingLayerIndex(const std::string& name) {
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
