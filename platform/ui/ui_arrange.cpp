#include "platform/ui/ui_arrange.h"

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

void UiArrangement::Apply(bool portrait) const {
    for (const Part& p : parts_) {
        Object* o = p.object.get();
        if (!o) continue;
        const UiSpot& s = portrait ? p.portrait : p.landscape;
        if (auto* a = o->Get<UiAnchor>()) {
            a->offset = s.at;
            if (s.side) a->side = *s.side;
            a->Apply();
        } else {
            o->SetLocalPosition(s.at);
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
    fit->Arrange(design, [parts = std::move(parts), also = std::move(also)](bool portrait) {
        if (parts) parts->Apply(portrait);
        if (also) also(portrait);
    });
}

}  // namespace nk
