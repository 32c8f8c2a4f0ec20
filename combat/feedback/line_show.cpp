/*
 * Keeps a line renderer's points on a list of transforms; Start sizes the points and Update
 * refreshes them.
 */
#include "combat/feedback/line_show.h"

#include <algorithm>

namespace nockout {

void LineShow::Awake() {
    if (!lr) lr = GetObject().Get<nk::LineRenderer>();
}

void LineShow::Start() {
    if (!lr) return;
    lr->worldSpace = true;
    lr->points.assign(tfToShow.size(), nk::Vec2{});
    Update();
}

void LineShow::Update() {
    if (!lr) return;
    // Entries added after Start get no point, and an empty entry keeps its last position.
    size_t n = std::min(tfToShow.size(), lr->points.size());
    for (size_t i = 0; i < n; ++i)
        if (tfToShow[i]) lr->points[i] = tfToShow[i]->Position();
}

}  // namespace nockout
