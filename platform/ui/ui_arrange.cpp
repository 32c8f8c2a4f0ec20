#include "platform/ui/ui_arrange.h"

#include <algorithm>

#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nk {

void UiArrangement::Add(Object* o, UiSpot upright) {
    if (!o) return;
    UiSpot now;
    if (auto* a = o->Get<UiAnchor>()) {
        now.at = a->offset;
        now.side = a->side;
    } else {
        now.at = o->LocalPosition();
    }
    now.scale = o->LocalScale().x;
    if (upright.size)
        if (auto* wgt = o->Get<Widget>()) now.size = wgt->size;
    if (upright.side && !now.side) upright.side.reset();
    parts_.push_back({Handle<Object>(o), now, upright});
}

void UiArrangement::Apply(bool portrait, float stretch) const {
    const float k = portrait ? std::clamp(stretch, 1.0f, std::max(1.0f, spread)) : 1.0f;
    for (const Part& p : parts_) {
        Object* o = p.object.get();
        if (!o) continue;
        const UiSpot& s = portrait ? p.portrait : p.landscape;
        const float moved = s.at.y + (s.spreadFrom ? *s.spreadFrom : s.at.y) * (k - 1);
        if (auto* a = o->Get<UiAnchor>()) {
            const Vec2 side = s.side ? *s.side : a->side;
            a->offset = side.y == 0 ? Vec2{s.at.x, moved} : s.at;
            a->side = side;
            a->Apply();
        } else {
            o->SetLocalPosition({s.at.x, moved});
        }
        o->SetLocalScale({s.scale, s.scale});
        if (s.size)
            if (auto* wgt = o->Get<Widget>()) wgt->size = *s.size;
    }
}

void ArrangeForPortrait(Object& root, Vec2 design, std::shared_ptr<UiArrangement> parts,
                        std::function<void(bool)> also) {
    UiFit* fit = root.Get<UiFit>();
    if (!fit) fit = FitToWindow(root);
    const Handle<UiFit> h(fit);
    auto resized = [parts, h] {
        if (const UiFit* f = h.get(); parts && parts->spread > 1) parts->Apply(true, f->UprightStretch());
    };
    fit->Arrange(
        design,
        [parts = std::move(parts), also = std::move(also), h](bool portrait) {
            const UiFit* f = h.get();
            if (parts) parts->Apply(portrait, f ? f->UprightStretch() : 1.0f);
            if (also) also(portrait);
        },
        std::move(resized));
}

}  // namespace nk
