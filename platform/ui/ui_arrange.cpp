/*
 * Keeps two places for an arranged part and writes the one that fits the window's shape into its
 * anchor or local position, its scale and its widget's size. Adding or placing a part before the
 * first Apply just records it; afterwards Put moves the object at once. ArrangeForPortrait ties an
 * arrangement to the root's UiFit, whose callbacks decide when Apply runs, and stores it on the
 * root for ArrangementOf to find. Turn callbacks run after the parts have been placed, so they can
 * read the new positions.
 */
#include "platform/ui/ui_arrange.h"

#include <algorithm>

#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nk {

namespace {

// Keeps a screen root's arrangement with the root, for what places parts on it later.
class UiArranged : public Component {
public:
    std::shared_ptr<UiArrangement> parts;
};

// Where the object stands now, as a landscape place.
UiSpot spot_now(const Object& o) {
    // The scale stays at UiSpot's default of 1 here, not the object's own; callers overwrite or
    // reset it.
    UiSpot now;
    if (auto* a = o.Get<UiAnchor>()) {
        now.at = a->offset;
        now.side = a->side;
    } else {
        now.at = o.LocalPosition();
    }
    return now;
}

}  // namespace

UiArrangement::Part& UiArrangement::PartOf(Object* o) {
    auto it = std::find_if(parts_.begin(), parts_.end(), [o](const Part& p) { return p.object.get() == o; });
    if (it != parts_.end()) return *it;
    // Adding may reallocate parts_, so the returned reference holds only until the next part is
    // added.
    return parts_.emplace_back(Part{Handle<Object>(o), spot_now(*o), spot_now(*o)});
}

void UiArrangement::Add(Object* o, UiSpot upright) {
    if (!o) return;
    Part& p = PartOf(o);
    // The landscape place is read from the object itself, so it must be standing there when this
    // is called, not in its upright place.
    p.landscape = spot_now(*o);
    // Put writes this one number to both axes, so a part is taken to be scaled uniformly.
    p.landscape.scale = o->LocalScale().x;
    if (upright.size)
        if (auto* wgt = o->Get<Widget>()) p.landscape.size = wgt->size;
    // A part without an anchor has no side to switch, so an upright side given for it is dropped.
    if (upright.side && !p.landscape.side) upright.side.reset();
    p.portrait = upright;
    p.moves = true;
    if (applied_) Put(p);
}

void UiArrangement::Place(Object* part, Vec2 tall, bool spreads) {
    if (!part) return;
    Place(part, spot_now(*part).at, tall, spreads);
}

void UiArrangement::Place(Object* part, Vec2 wide, Vec2 tall, bool spreads) {
    if (!part) return;
    Part& p = PartOf(part);
    p.landscape.at = wide;
    p.portrait.at = tall;
    // With both scales unset, Put leaves the object's scale as it is in either arrangement.
    p.landscape.scale.reset();
    p.portrait.scale.reset();
    // An anchored part counts from its edge: it keeps its distance there.
    p.portrait.spreadFrom = spreads && !part->Get<UiAnchor>() ? std::nullopt : std::optional<float>(0);
    p.moves = true;
    if (applied_) Put(p);
}

void UiArrangement::SpreadOnlyIn(std::vector<const Object*> holders) {
    // Null holders are skipped, and an empty list lifts the restriction, so parts under other
    // parents spread again.
    spreadIn_.clear();
    for (const Object* h : holders)
        if (h) spreadIn_.emplace_back(const_cast<Object*>(h));
    if (applied_)
        for (const Part& p : parts_) Put(p);
}

bool UiArrangement::Holds(const Object* o) const {
    return o && std::any_of(parts_.begin(), parts_.end(), [o](const Part& p) { return p.object.get() == o; });
}

std::optional<Vec2> UiArrangement::UprightAt(const Object* o) const {
    for (const Part& p : parts_)
        if (o && p.object.get() == o && p.moves) return p.portrait.at;
    return std::nullopt;
}

void UiArrangement::Size(UiSprite* picture, Vec2 tall, bool stretches) {
    if (!picture) return;
    Object* o = &picture->GetObject();
    // Asked before PartOf, which would create the part and make the answer true.
    const bool known = Holds(o);
    Part& p = PartOf(o);
    if (!known) {
        // A part known just for its size must not be pulled back to the place it had here. One
        // added or placed earlier keeps its places and scales.
        p.moves = false;
        p.landscape.scale.reset();
        p.portrait.scale.reset();
    }
    p.landscape.size = picture->size;
    p.portrait.size = tall;
    p.portrait.stretches = stretches;
    if (applied_) Put(p);
}

Vec2 UiArrangement::Where(Vec2 wide, Vec2 tall, bool spreads) const {
    // An upright y of 400 at a stretch of 1.25 gives 500. The holders given to SpreadOnlyIn are
    // not considered here.
    return upright_ ? Vec2{tall.x, tall.y * (spreads ? stretch_ : 1.0f)} : wide;
}

void UiArrangement::Put(const Part& p) const {
    Object* o = p.object.get();
    if (!o) return;
    const UiSpot& s = upright_ ? p.portrait : p.landscape;
    // The null check matters: a holder that is gone would otherwise match a part that has no
    // parent.
    const bool inHolder = spreadIn_.empty() || std::any_of(spreadIn_.begin(), spreadIn_.end(), [o](const Handle<Object>& h) {
                              return h.get() && h.get() == o->Parent();
                          });
    const float k = upright_ && inHolder ? stretch_ : 1.0f;
    if (s.size)
        if (auto* wgt = o->Get<Widget>()) wgt->size = s.stretches && upright_ ? Vec2{s.size->x, s.size->y * k} : *s.size;
    if (!p.moves) return;
    // With y 300 and k 1.25, an unset spreadFrom gives 375, while a spreadFrom of 400 gives 300 +
    // 400 * 0.25 = 400. In landscape k is 1, so both forms leave y unchanged.
    const float moved = s.spreadFrom ? s.at.y + *s.spreadFrom * (k - 1) : s.at.y * k;
    if (auto* a = o->Get<UiAnchor>()) {
        const Vec2 side = s.side ? *s.side : a->side;
        // The anchor rewrites the position in its own LateUpdate, so the change goes through its
        // offset. Top and bottom anchors already follow the window's edge and take no spread.
        a->offset = side.y == 0 ? Vec2{s.at.x, moved} : s.at;
        a->side = side;
        a->Apply();
    } else if (const Vec2 now = o->LocalPosition(); now.x != s.at.x || now.y != moved) {
        o->SetLocalPosition({s.at.x, moved});
    }
    if (s.scale) o->SetLocalScale({*s.scale, *s.scale});
}

void UiArrangement::Apply(bool portrait, float stretch) {
    applied_ = true;
    upright_ = portrait;
    // A stretch of 1.5 with spread 1.25 becomes 1.25. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    stretch_ = portrait ? std::clamp(stretch, 1.0f, std::max(1.0f, spread)) : 1.0f;
    for (const Part& p : parts_) Put(p);
    // By index: what runs may add more.
    for (size_t i = 0; i < onTurn_.size(); ++i) {
        // Copied because a callback that adds another may reallocate onTurn_ while it is still
        // running.
        const auto f = onTurn_[i];
        f(portrait);
    }
}

void UiArrangement::OnTurn(std::function<void(bool)> f) {
    if (!f) return;
    onTurn_.push_back(std::move(f));
    if (applied_) onTurn_.back()(upright_);
}

std::shared_ptr<UiArrangement> ArrangeForPortrait(Object& root, Vec2 design, std::shared_ptr<UiArrangement> parts,
                                                  std::function<void(bool)> also) {
    if (!parts) parts = std::make_shared<UiArrangement>();
    // Registered before the fit is given its callbacks, so it already takes part in the first
    // layout.
    if (also) parts->OnTurn(std::move(also));
    UiArranged* kept = root.Get<UiArranged>();
    if (!kept) kept = root.Add<UiArranged>();
    kept->parts = parts;
    UiFit* fit = root.Get<UiFit>();
    if (!fit) fit = FitToWindow(root);
    // The callbacks hold the fit by handle and the arrangement by shared pointer, so the parts
    // live as long as the fit can call them.
    const Handle<UiFit> h(fit);
    auto resized = [parts, h] {
        // Still upright on a window of another shape: the places spread again when that changes
        // how far they spread.
        const UiFit* f = h.get();
        if (!f) return;
        const float k = std::clamp(f->UprightStretch(), 1.0f, std::max(1.0f, parts->spread));
        // Clamped as in Apply, so the two values compare directly. With spread 1.2, a window going
        // from 1.3 to 1.5 stays at 1.2 and the turn callbacks are not run again.
        if (k != parts->Stretch()) parts->Apply(true, f->UprightStretch());
    };
    fit->Arrange(
        design,
        [parts, h](bool portrait) {
            const UiFit* f = h.get();
            parts->Apply(portrait, f ? f->UprightStretch() : 1.0f);
        },
        std::move(resized));
    return parts;
}

UiArrangement* ArrangementOf(const Object& root) {
    const UiArranged* kept = root.Get<UiArranged>();
    return kept ? kept->parts.get() : nullptr;
}

}  // namespace nk
