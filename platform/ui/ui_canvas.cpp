/*
 * Maps window pixels to the virtual canvas, routes pointers to widgets, and fits and anchors
 * screens to what the window shows. A press picks its target through HitTest and is remembered per
 * pointer; a move may turn it into a scroll drag, and release or cancel ends it. UiFit::Apply asks
 * Factor, which asks Design, and that step may run the screen's arrangement callbacks. UiAnchor
 * brings the fits above it up to date before it measures the distance to an edge. The fits of a
 * world share a registry, so that a following one can find the screen on top.
 */
#include "platform/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/widget.h"

namespace nk {

// A 1440x2560 window gives 1440 / 1080 = 1.33, so 1080x1920 virtual pixels are visible. The floor
// keeps the divisions by the scale finite.
float UiScaler::Scale() const { return std::max(1e-4f, std::min(screen.x, screen.y) / kUiReference.y); }
Vec2 UiScaler::Visible() const { return screen / Scale(); }
Vec2 UiScaler::ToUi(Vec2 p) const {
    // The y axis flips: at 1920x1080 the window's top left corner (0, 0) becomes (-960, 540).
    float s = Scale();
    return {(p.x - screen.x * 0.5f) / s, (screen.y * 0.5f - p.y) / s};
}
Vec2 UiScaler::ToScreen(Vec2 u) const {
    float s = Scale();
    return {screen.x * 0.5f + u.x * s, screen.y * 0.5f - u.y * s};
}

UiScaler UiCanvas::Scaler() const {
    Vec2 s = const_cast<World&>(GetWorld()).GetInput().screenSize;
    return {{std::max(1.0f, s.x), std::max(1.0f, s.y)}};
}

void UiCanvas::Awake() {
    GetWorld().GetInput().AddReceiver(this);
    registered_ = true;
}

void UiCanvas::OnDestroy() {
    if (registered_) GetWorld().GetInput().RemoveReceiver(this);
    registered_ = false;
    // Buttons still held are let go, or they would stay pressed after the canvas that tracks them
    // is gone.
    for (Press& p : presses_)
        if (Button* b = p.button.get()) b->SetPressed(false);
    presses_.clear();
}

Affine UiCanvas::UiMatrix(const Object& o) const {
    Affine m{};
    // Stops below the canvas, so its own transform is left out. A pressed button's scale also
    // reaches what hangs under it.
    for (const Object* a = &o; a && a != &GetObject(); a = a->Parent()) {
        Vec2 s = a->LocalScale();
        if (auto* b = a->Get<Button>(); b && b->Pressed()) s *= b->pressedScale;
        m = Affine::TRS(a->LocalPosition(), a->LocalRotation(), s) * m;
    }
    return m;
}

static void collect(const Object& o, std::vector<Widget*>& out) {
    // An inactive object hides its whole subtree, while a disabled widget drops out alone and its
    // children are still visited.
    if (!o.ActiveSelf()) return;
    for (auto& c : o.Components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->Enabled()) out.push_back(w);
    for (auto& ch : o.Children()) collect(*ch, out);
}

std::vector<Widget*> UiCanvas::DrawOrder() const {
    std::vector<Widget*> out;
    if (!GetObject().ActiveInHierarchy()) return out;
    for (auto& ch : GetObject().Children()) collect(*ch, out);
    // The sort must be stable: at equal depth, parents stay before children and earlier siblings
    // before later ones, which both drawing and hit testing rely on.
    std::stable_sort(out.begin(), out.end(), [](Widget* a, Widget* b) { return a->depth < b->depth; });
    return out;
}

// A point outside the viewport of a clipping scroll view (or panel) above o cannot touch o.
static bool clippedAway(const UiCanvas& canvas, const Object& o, Vec2 ui) {
    // Starts at the parent, so a clipping panel does not clip its own widget.
    for (const Object* a = o.Parent(); a && a != &canvas.GetObject(); a = a->Parent()) {
        if (auto* sv = a->Get<ScrollView>(); sv && sv->clip && !sv->ViewportContains(ui)) return true;
        if (auto* p = a->Get<Panel>(); p && p->clip) {
            // Taken into the panel's own space, so clipSize holds under scaling and rotation.
            Vec2 local = canvas.UiMatrix(*a).Inverse().Apply(ui);
            Vec2 h = p->clipSize * 0.5f;
            if (std::fabs(local.x) > h.x || std::fabs(local.y) > h.y) return true;
        }
    }
    return false;
}

Widget* UiCanvas::HitTest(Vec2 ui) const {
    std::vector<Widget*> order = DrawOrder();
    // Walked from the last drawn to the first, so the widget on top answers.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Widget* w = *it;
        const Object& o = w->GetObject();
        if (clippedAway(*this, o, ui)) continue;
        // A button that is not touchable falls through to the next test and can still block what
        // lies under it.
        if (auto* b = o.Get<Button>(); b && b->Touchable() && b->HitTest(ui)) return w;
        if (w->blocksPointer && w->Contains(ui)) return w;
    }
    return nullptr;
}

bool UiCanvas::OnPointerPress(int pointer, Vec2 screen) {
    if (!GetObject().ActiveInHierarchy()) return false;
    Vec2 ui = ScreenToUi(screen);
    Widget* hit = HitTest(ui);
    ScrollView* scroll = nullptr;
    if (hit) {
        // A hit widget outside a scroll view leaves this null, so a panel lying over a scroll view
        // keeps drags from reaching it.
        scroll = hit->GetObject().GetInParent<ScrollView>();
    } else {
        // A press between the pages of a scroll view still drags it.
        for (ScrollView* sv : GetObject().GetAllInChildren<ScrollView>(false))
            if (sv->IsActiveAndEnabled() && sv->ViewportContains(ui)) scroll = sv;
    }
    if (scroll && !scroll->IsActiveAndEnabled()) scroll = nullptr;
    if (!hit && !scroll) return false;
    Press p{pointer, nullptr, scroll, ui, false};
    if (hit)
        if (auto* b = hit->GetObject().Get<Button>(); b && b->Touchable() && b->HitTest(ui)) {
            b->SetPressed(true);
            p.button = b;
        }
    if (scroll) scroll->Hold();
    // One entry per pointer: a new press replaces an old one that never got its release.
    std::erase_if(presses_, [&](const Press& q) { return q.pointer == pointer; });
    presses_.push_back(p);
    return true;
}

void UiCanvas::OnPointerMove(int pointer, Vec2 screen) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
    if (it == presses_.end()) return;
    Vec2 ui = ScreenToUi(screen);
    ScrollView* sv = it->scroll.get();
    // Measured from where the press began, not from the last move, so slow drags count too.
    // Without a scroll view the press never becomes a drag.
    if (sv && !it->dragging && Vec2::Distance(ui, it->startUi) > dragThreshold) {
        it->dragging = true;
        if (Button* b = it->button.get()) b->SetPressed(false);
        // Once dragging starts the button is forgotten, so the release cannot click it.
        it->button.reset();
        sv->BeginDrag(ui);
    }
    if (sv && it->dragging) sv->Drag(ui);
}

void UiCanvas::OnPointerRelease(int pointer, Vec2 screen) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
    if (it == presses_.end()) return;
    // Copied and erased before Release and Click run, since a click may lead to OnDestroy, which
    // clears presses_.
    Press p = *it;
    presses_.erase(it);
    Vec2 ui = ScreenToUi(screen);
    if (ScrollView* sv = p.scroll.get()) sv->Release(p.dragging);
    if (Button* b = p.button.get()) {
        b->SetPressed(false);
        // The finger must still be on the button; sliding off before letting go gives no click.
        if (!p.dragging && b->Touchable() && b->HitTest(ui)) b->Click();
    }
}

void UiCanvas::OnPointerCancel(int pointer) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
    if (it == presses_.end()) return;
    if (Button* b = it->button.get()) b->SetPressed(false);
    // Ends like a release, so the scroll view is not left held, but nothing is clicked.
    if (ScrollView* sv = it->scroll.get()) sv->Release(it->dragging);
    presses_.erase(it);
}

// The scale of o's parents down from the canvas (their fits brought up to date first).
static Vec2 parentScale(const Object& o, const Object& canvas) {
    Vec2 k{1, 1};
    for (Object* a = o.Parent(); a && a != &canvas; a = a->Parent()) {
        // Makes the result independent of whether those fits have already run their LateUpdate
        // this frame.
        if (auto* fit = a->Get<UiFit>(); fit && fit->Enabled()) fit->Apply();
        k = {k.x * a->LocalScale().x, k.y * a->LocalScale().y};
    }
    return k;
}

// The canvas above `self`, kept between frames and searched again only when `self` has moved to
// another parent or the kept canvas is no longer above it.
static UiCanvas* keptCanvas(const Object& self, Handle<UiCanvas>& kept, const Object*& keptParent) {
    UiCanvas* canvas = kept.get();
    // IsChildOf catches a move higher up, which leaves the direct parent the same. The kept parent
    // is compared, never dereferenced.
    if (!canvas || keptParent != self.Parent() || (&canvas->GetObject() != &self && !self.IsChildOf(&canvas->GetObject()))) {
        canvas = self.GetInParent<UiCanvas>();
        kept = canvas;
        keptParent = self.Parent();
    }
    return canvas;
}

UiCanvas* UiFit::Canvas() const { return keptCanvas(GetObject(), canvas_, canvasParent_); }

namespace {
// Every fitted screen of a world, for what follows the one on top.
struct FitRegistry {
    std::vector<Handle<UiFit>> fits;
    // Raised whenever a fit is enabled, so a larger number means shown later; FollowedScale uses
    // it to break ties.
    uint64_t shown = 0;
};
}  // namespace

void UiFit::Awake() {
    auto& r = GetWorld().Context<FitRegistry>();
    std::erase_if(r.fits, [](const Handle<UiFit>& h) { return !h; });
    r.fits.emplace_back(this);
}

void UiFit::OnEnable() { shownAt_ = ++GetWorld().Context<FitRegistry>().shown; }

void UiFit::OnDestroy() {
    auto& r = GetWorld().Context<FitRegistry>();
    std::erase_if(r.fits, [this](const Handle<UiFit>& h) { return !h || h.get() == this; });
}

void UiFit::Arrange(Vec2 portraitDesign, std::function<void(bool)> arrange, std::function<void()> resized) {
    portraitDesign_ = portraitDesign;
    arrange_ = std::move(arrange);
    resized_ = std::move(resized);
    // Matches neither shape, so the next Design call runs the new arrangement whichever way the
    // window is held.
    portrait_ = -1;
    // Without a canvas the window's shape is unknown, so the layout waits for a later Design call.
    if (Canvas()) (void)Design();
}

Vec2 UiFit::Design() const {
    if (!arrange_) return design;
    UiCanvas* canvas = Canvas();
    const Vec2 visible = canvas ? canvas->VisibleSize() : Vec2{};
    const bool upright = canvas && IsPortrait(visible);
    // Arranging moves anchors, and their Apply comes back here through the fits above them. The
    // flag answers that inner call without arranging again.
    if (arranging_) return upright ? portraitDesign_ : design;
    if (int(upright) != portrait_) {
        // Set before the callback, because UprightStretch returns 1 until portrait_ says upright.
        portrait_ = upright;
        arrangedSize_ = upright ? visible : Vec2{};
        arranging_ = true;
        arrange_(upright);
        arranging_ = false;
    } else if (upright && (visible.x != arrangedSize_.x || visible.y != arrangedSize_.y)) {
        // Still upright, of another shape: what spreads with the height moves.
        arrangedSize_ = visible;
        arranging_ = true;
        if (resized_) resized_();
        arranging_ = false;
    }
    return upright ? portraitDesign_ : design;
}

float UiFit::UprightStretch() const {
    UiCanvas* canvas = Canvas();
    if (!canvas || portrait_ != 1 || portraitDesign_.x <= 0 || portraitDesign_.y <= 0) return 1;
    const Vec2 room = canvas->VisibleSize();
    const float f = std::min({1.0f, room.x / portraitDesign_.x, room.y / portraitDesign_.y});
    // A 1350x2000 design in 1080x2400 shrinks by 0.8, so the window holds 2400 / 0.8 = 3000 design
    // pixels of height, 1.5 times the design.
    return std::max(1.0f, room.y / f / portraitDesign_.y);
}

float UiFit::DrawnScale() const {
    UiCanvas* canvas = Canvas();
    float k = 1;
    for (const Object* a = &GetObject(); a && (!canvas || a != &canvas->GetObject()); a = a->Parent())
        k *= std::fabs(a->LocalScale().x);
    return k;
}

float UiFit::FollowedScale(const UiCanvas& own) const {
    const UiFit* top = nullptr;
    int topOrder = 0;
    for (const Handle<UiFit>& h : const_cast<World&>(GetWorld()).Context<FitRegistry>().fits) {
        const UiFit* f = h.get();
        // Other followers are skipped, so two of them never take their scale from each other.
        if (!f || f == this || f->followScreen || !f->Enabled() || !f->GetObject().ActiveInHierarchy()) continue;
        const UiCanvas* c = f->Canvas();
        if (!c || c->sortingOrder > own.sortingOrder || !c->GetObject().ActiveInHierarchy()) continue;
        // The highest canvas at or below this one wins; on the same order, the screen shown last.
        if (!top || c->sortingOrder > topOrder || (c->sortingOrder == topOrder && f->ShownAt() > top->ShownAt())) {
            top = f;
            topOrder = c->sortingOrder;
        }
    }
    return top ? top->DrawnScale() : 1.0f;
}

float UiFit::Factor() const {
    UiCanvas* canvas = Canvas();
    // Asked before measuring because it may turn the screen and so change which area has to fit.
    const Vec2 d = Design();
    if (!canvas || d.x <= 0 || d.y <= 0) return 1;
    const Vec2 room = canvas->VisibleSize();
    float wanted = std::min({1.0f, room.x / d.x, room.y / d.y});
    if (followScreen) wanted = std::min(wanted, FollowedScale(*canvas));
    // Under a shrunk screen a smaller part (an offer over the battlefield) may take back the size
    // its own room allows.
    float above = 1;
    for (const Object* a = GetObject().Parent(); a && a != &canvas->GetObject(); a = a->Parent())
        above *= std::fabs(a->LocalScale().x);
    // The local scale is multiplied by the parents' when drawn: under a parent at 0.8, a wanted
    // scale of 1 needs 1 / 0.8 = 1.25. A zero parent scale is not divided by.
    return above > 0 ? wanted / above : wanted;
}

void UiFit::Apply() {
    const float f = Factor();
    const Vec2 now = GetObject().LocalScale();
    // Runs each frame, so an unchanged scale is not written again.
    if (now.x != f || now.y != f) GetObject().SetLocalScale({f, f});
}

UiFit* FitToWindow(Object& root, Vec2 design) {
    UiFit* fit = root.Get<UiFit>();
    // A fit already there is reused with the new design area, and its arrangement stays.
    if (!fit) fit = root.Add<UiFit>();
    fit->design = design;
    return fit;
}

void UiAnchor::Apply() {
    const Object& self = GetObject();
    UiCanvas* canvas = keptCanvas(self, canvas_, canvasParent_);
    if (!canvas) return;
    const Vec2 k = &canvas->GetObject() == &self ? Vec2{1, 1} : parentScale(self, canvas->GetObject());
    const Vec2 visible = canvas->VisibleSize();
    Vec2 half = visible * 0.5f;
    // Half the window is converted to the parent's pixels: 960 under a scale of 0.8 becomes 1200,
    // which is drawn at 960 again, on the window's edge.
    if (k.x != 0 && k.y != 0) half = {half.x / std::fabs(k.x), half.y / std::fabs(k.y)};
    const bool upright = IsPortrait(visible);
    // Side and offset are replaced independently, so an anchor may give just one of them for
    // upright windows.
    const Vec2 s = upright && uprightSide ? *uprightSide : side;
    // An object that fits itself keeps its offset in its own shrunk pixels.
    Vec2 off = upright && uprightOffset ? *uprightOffset : offset;
    if (auto* fit = self.Get<UiFit>(); fit && fit->Enabled()) off *= fit->Factor();
    const Vec2 at{s.x * half.x + off.x, s.y * half.y + off.y};
    // Written only when it differs (bit for bit): an anchor standing still leaves the world
    // matrices of its subtree as they are.
    const Vec2 now = GetObject().LocalPosition();
    if (std::memcmp(&now, &at, sizeof now) != 0) GetObject().SetLocalPosition(at);
}

}  // namespace nk
