/*
 * Moves a content object under a fixed viewport by drag, wheel and glide, and can snap its
 * children to the centre. BeginDrag must come before Drag, which moves the content and records
 * samples; Release turns the recent samples into a velocity that Update then plays out. If the
 * content carries a CenterOnChild, Release hands the motion to it instead: it picks a page and
 * eases the content there in its own Update. Without one, Update pulls the content back to the
 * view's bounds. Both write the same local position, so each stops the other before taking over.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nk {

// --- ScrollView ---

Object* ScrollView::Content() const {
    if (Object* c = content.get()) return c;
    auto& ch = GetObject().Children();
    return ch.empty() ? nullptr : ch.front().get();
}

Vec2 ScrollView::toLocal(Vec2 ui) const {
    auto* canvas = GetObject().GetInParent<UiCanvas>();
    Affine m = canvas ? canvas->UiMatrix(GetObject()) : GetObject().WorldMatrix();
    // The inverse matrix turns canvas points into the view's own units, so drags follow the finger
    // when the view is scaled.
    return m.Inverse().Apply(ui);
}

bool ScrollView::ViewportContains(Vec2 ui) const {
    Vec2 l = toLocal(ui);
    return std::fabs(l.x) <= viewSize.x * 0.5f && std::fabs(l.y) <= viewSize.y * 0.5f;
}

Vec2 ScrollView::constrain(Vec2 d) const {
    if (movement == Movement::Horizontal) d.y = 0;
    if (movement == Movement::Vertical) d.x = 0;
    return d;
}

void ScrollView::MoveContent(Vec2 delta) {
    Object* c = Content();
    if (!c) return;
    c->SetLocalPosition(c->LocalPosition() + constrain(delta));
}

void ScrollView::Hold() {
    Object* c = Content();
    auto* snap = c ? c->Get<CenterOnChild>() : nullptr;
    // Remembers that this press stopped a glide or a snap, so that Release can snap again even if
    // no drag follows.
    interrupted_ = velocity_.SqrLength() > 1.0f || (snap && snap->Moving());
    velocity_ = {};
    if (snap) snap->moving_ = false;
}

void ScrollView::BeginDrag(Vec2 ui) {
    dragging_ = true;
    lastLocal_ = toLocal(ui);
    velocity_ = {};
    samples_.clear();
}

void ScrollView::Drag(Vec2 ui) {
    if (!dragging_) return;
    Vec2 l = toLocal(ui);
    Vec2 d = constrain(l - lastLocal_);
    lastLocal_ = l;
    MoveContent(d);
    samples_.push_back({GetWorld().Time().realTime, d});
}

void ScrollView::Release(bool dragged) {
    dragging_ = false;
    if (dragged && !samples_.empty()) {
        // The release velocity: what moved over the last tenth of a second.
        double now = GetWorld().Time().realTime, span = 0.1;
        Vec2 sum{};
        double first = now;
        // Moves of 10 and 20 made 0.05 and 0.02 seconds ago give 30 / 0.05 = 600 units per second.
        // If the finger rested longer than the span, the sum is zero and nothing glides.
        for (auto& [t, d] : samples_)
            if (now - t <= span) {
                sum += d;
                first = std::min(first, t);
            }
        // The floor of one 60th of a second keeps a single fresh sample from dividing by almost
        // zero.
        double dt = std::max(1.0 / 60.0, now - first);
        velocity_ = sum / static_cast<float>(dt);
    }
    samples_.clear();
    Object* c = Content();
    if (auto* snap = c ? c->Get<CenterOnChild>() : nullptr; snap && (dragged || interrupted_)) {
        // Recenter reads the velocity to look ahead, so it must run before the velocity is
        // cleared.
        snap->Recenter();
        velocity_ = {};
    }
    interrupted_ = false;
}

void ScrollView::clampToBounds(float dt) {
    Object* c = Content();
    if (!c) return;
    std::vector<Widget*> ws = c->GetAllInChildren<Widget>(false);
    if (ws.empty()) return;
    // Starts inside out, so the first widget sets both corners.
    Vec2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
    for (Widget* w : ws) {
        UiRect b = w->UiBounds();
        Vec2 a = toLocal(b.min), z = toLocal(b.max);
        mn = {std::min({mn.x, a.x, z.x}), std::min({mn.y, a.y, z.y})};
        mx = {std::max({mx.x, a.x, z.x}), std::max({mx.y, a.y, z.y})};
    }
    // y points up, so the top edge is at +half.y. With a view 400 wide and content from -150 to
    // 450, the left edge is 50 too far in and shift.x becomes -50.
    Vec2 half = viewSize * 0.5f, shift{};
    // Content narrower than the view sits at its left (or top) edge; wider content covers the view.
    if (mx.x - mn.x <= viewSize.x) shift.x = -half.x - mn.x;
    else if (mn.x > -half.x) shift.x = -half.x - mn.x;
    else if (mx.x < half.x) shift.x = half.x - mx.x;
    if (mx.y - mn.y <= viewSize.y) shift.y = half.y - mx.y;
    else if (mx.y < half.y) shift.y = half.y - mx.y;
    else if (mn.y > -half.y) shift.y = -half.y - mn.y;
    shift = constrain(shift);
    if (shift.SqrLength() < 0.01f) return;
    if (shift.x != 0) velocity_.x = 0;
    if (shift.y != 0) velocity_.y = 0;
    // Closes part of the gap per frame, a fifth at 60 frames per second; the cap of 1 prevents
    // overshooting after a long frame.
    MoveContent(shift * std::min(1.0f, 12.0f * dt));
}

void ScrollView::Wheel(float steps) {
    if (steps == 0 || dragging_) return;
    Object* c = Content();
    if (auto* snap = c ? c->Get<CenterOnChild>() : nullptr) {
        std::vector<Object*> pages = snap->Pages();
        if (pages.empty()) return;
        // Scrolling down goes to the next page and up to the previous one; with no centred page it
        // counts from the first, and the clamp stops at both ends.
        int i = std::max(0, snap->CenteredIndex()) + (steps < 0 ? 1 : -1);
        snap->CenterOn(pages[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(pages.size()) - 1))]);
        return;
    }
    velocity_ = {};
    // Up shows what is above (or to the left): the content moves the other way.
    MoveContent(movement == Movement::Horizontal ? Vec2{steps * wheelStep, 0} : Vec2{0, -steps * wheelStep});
}

// Whether the wheel at this screen point is for this scroll view: over its viewport, with nothing
// of its own canvas or of a canvas drawn later taking presses there.
static bool wheel_reaches(const ScrollView& sv, Vec2 screen) {
    auto* canvas = sv.GetObject().GetInParent<UiCanvas>();
    if (!canvas) return false;
    Vec2 ui = canvas->ScreenToUi(screen);
    if (!sv.ViewportContains(ui)) return false;
    if (Widget* hit = canvas->HitTest(ui); hit && !hit->GetObject().IsChildOf(&sv.GetObject())) return false;
    for (UiCanvas* other : sv.GetWorld().FindObjectsOfType<UiCanvas>())
        if (other != canvas && other->sortingOrder > canvas->sortingOrder && other->HitTest(other->ScreenToUi(screen)))
            return false;
    return true;
}

void ScrollView::Update() {
    if (float steps = GetWorld().GetInput().WheelSteps(); steps != 0 && !dragging_ &&
                                                          wheel_reaches(*this, GetWorld().GetInput().HoverPosition()))
        Wheel(steps);
    if (dragging_) return;
    float dt = GetWorld().Time().unscaledDeltaTime;
    if (dt <= 0) return;
    Object* c = Content();
    bool snaps = c && c->Get<CenterOnChild>();
    if (velocity_.SqrLength() > 0) {
        MoveContent(velocity_ * dt);
        // Exponential decay slows the glide at the same rate whatever the frame length. It never
        // reaches zero by itself, so speeds under 5 units per second are cut off.
        velocity_ *= std::exp(-deceleration * dt);
        if (velocity_.SqrLength() < 25.0f) velocity_ = {};
    }
    // With snapping, the bounds would pull against a first or last page that has to sit at the
    // centre.
    if (!snaps) clampToBounds(dt);
}

// --- CenterOnChild ---

ScrollView* CenterOnChild::scroll() const {
    Object* p = GetObject().Parent();
    return p ? p->GetInParent<ScrollView>() : nullptr;
}

std::vector<Object*> CenterOnChild::Pages() const {
    std::vector<Object*> out;
    for (auto& ch : GetObject().Children())
        if (ch->ActiveSelf()) out.push_back(ch.get());
    return out;
}

int CenterOnChild::CenteredIndex() const {
    auto pages = Pages();
    auto it = std::find(pages.begin(), pages.end(), centered_.get());
    // Gives -1 when nothing is centred or the centred page has become inactive.
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// Where the content must be (its local position) for this page to sit at the viewport's centre.
Vec2 CenterOnChild::targetFor(Object* page) const {
    const Object& c = GetObject();
    Affine contentM = Affine::TRS(c.LocalPosition(), c.LocalRotation(), c.LocalScale());
    Vec2 pageInScroll = contentM.Apply(page->LocalPosition());
    // The page's offset from the view's origin is taken off the content's position: content at x =
    // -300 with an unscaled page at 400 shows it at 100, so the target is -400. The axis that does
    // not scroll keeps its value.
    Vec2 target = c.LocalPosition() - pageInScroll;
    if (ScrollView* sv = scroll()) {
        if (sv->movement == ScrollView::Movement::Horizontal) target.y = c.LocalPosition().y;
        if (sv->movement == ScrollView::Movement::Vertical) target.x = c.LocalPosition().x;
    }
    return target;
}

void CenterOnChild::Recenter() {
    ScrollView* sv = scroll();
    Vec2 v = sv ? sv->Velocity() : Vec2{};
    Object* best = nullptr;
    float bestD = 1e30f;
    // Where the content would come to rest: a flick carries on towards the next page.
    Vec2 ahead = GetObject().LocalPosition() + v * flickPages;
    for (Object* page : Pages()) {
        Vec2 t = targetFor(page);
        float d = (t - ahead).SqrLength();
        if (d < bestD) {
            bestD = d;
            best = page;
        }
    }
    if (best) CenterOn(best);
}

void CenterOnChild::CenterOn(Object* page) {
    if (!page) return;
    // A leftover glide would keep moving the content away from the target.
    if (ScrollView* sv = scroll()) sv->StopMotion();
    centered_ = page;
    target_ = targetFor(page);
    moving_ = true;
    // Raised after the state is set, so handlers already see the new page as centred.
    onCenter.Invoke(page);
}

void CenterOnChild::CenterOnImmediate(Object* page) {
    if (!page) return;
    if (ScrollView* sv = scroll()) sv->StopMotion();
    centered_ = page;
    GetObject().SetLocalPosition(targetFor(page));
    moving_ = false;
    onCenter.Invoke(page);
    // Nothing is left to animate, so both events fire within this call.
    onFinished.Invoke();
}

void CenterOnChild::Start() {
    // A page centred before Start is kept.
    if (!centered_) Recenter();
}

void CenterOnChild::Update() {
    if (!moving_) return;
    ScrollView* sv = scroll();
    if (sv && sv->Dragging()) return;
    float dt = GetWorld().Time().unscaledDeltaTime;
    Object& c = GetObject();
    Vec2 pos = c.LocalPosition();
    Vec2 d = target_ - pos;
    // Within half a unit the content lands exactly on the target, since easing alone only gets
    // closer.
    if (d.SqrLength() < 0.25f) {
        c.SetLocalPosition(target_);
        moving_ = false;
        onFinished.Invoke();
        return;
    }
    c.SetLocalPosition(pos + d * std::min(1.0f, springStrength * dt));
}

}  // namespace nk
