/*
 * Turns a widget's size, pivot and object transform into hit tests and interface-pixel bounds, and
 * works out its faded alpha. Label keeps a cached text layout that also sets its size, while Bar
 * stores a 0..1 value and converts it to and from pixels. The geometry reads size as it stands, so
 * an unwrapped label needs Layout() before its bounds are asked for.
 */
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

#include "platform/render/atlas.h"
#include "platform/ui/ui_canvas.h"

namespace nk {

UiRect Widget::LocalRect() const {
    Vec2 mn{-pivot.x * size.x, -pivot.y * size.y};
    return {mn, mn + size};
}

static Affine matrixOf(const Widget& w) {
    const Object& o = w.GetObject();
    if (auto* c = o.GetInParent<UiCanvas>()) return c->UiMatrix(o);
    return o.WorldMatrix();
}

bool Widget::Contains(Vec2 ui) const {
    Vec2 local = matrixOf(*this).Inverse().Apply(ui);
    return LocalRect().Contains(local);
}

UiRect Widget::UiBounds() const {
    Affine m = matrixOf(*this);
    UiRect r = LocalRect();
    Vec2 c[4] = {m.Apply(r.min), m.Apply({r.max.x, r.min.y}), m.Apply(r.max), m.Apply({r.min.x, r.max.y})};
    UiRect out{c[0], c[0]};
    for (Vec2 p : c) {
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return out;
}

float Widget::DrawAlpha() const {
    float a = color.a;
    for (const Object* o = &GetObject(); o; o = o->Parent())
        if (auto* p = o->Get<Panel>(); p && p->Enabled()) a *= p->alpha;
    return a;
}

void UiSprite::MakePixelPerfect(float factor) {
    Vec2 px = atlas().PictureSize(picture);
    if (px.x > 0) size = px * factor;
}

const TextLayout& Label::Layout() {
    // Zero is passed when wrap is off, so the size written below never counts as a changed width
    // and forces a new layout.
    float width = wrap ? size.x : 0;
    if (laidText_ != text || laidSize_ != fontSize || laidBold_ != bold || laidWrap_ != wrap || laidWidth_ != width) {
        layout_ = LayoutText(text, kWhite, static_cast<int>(std::lround(fontSize)), bold, width);
        laidText_ = text;
        laidSize_ = fontSize;
        laidBold_ = bold;
        laidWrap_ = wrap;
        laidWidth_ = width;
    }
    if (!wrap) size = {layout_.width, layout_.Height()};
    return layout_;
}

Vec2 Label::PrintedSize() {
    const TextLayout& l = Layout();
    return {wrap ? std::min(size.x, l.width) : l.width, l.Height()};
}

void Bar::SetFillWidth(float px) {
    float full = size.x - 2 * padding;
    // With size.x 100 and padding 4 the full width is 92, so 46 px stores 0.5; a bar with no inner
    // width stores 0.
    value_ = full > 0 ? Clamp01(px / full) : 0;
}

float Bar::FillWidth() const { return std::max(0.0f, size.x - 2 * padding) * value_; }

}  // namespace nk
