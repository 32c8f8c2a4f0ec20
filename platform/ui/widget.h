#pragma once
// Widgets: components drawn on the virtual 1920x1080 interface of their UiCanvas.
//
// Interface coordinates are virtual pixels with y up and the origin at the centre of the screen;
// an object's local position under the canvas is in those pixels. Widgets draw in the order of
// their `depth`, then in tree order (parents before children).
#include <string>

#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/render/components.h"
#include "platform/render/text.h"

namespace nk {

struct UiRect {
    Vec2 min, max;
    [[nodiscard]] bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    [[nodiscard]] Vec2 Size() const { return max - min; }
    [[nodiscard]] Vec2 Center() const { return (min + max) * 0.5f; }
};

class Widget : public Component, public Tintable {
public:
    Vec2 size{100, 100};      // virtual pixels before the object's scale
    Vec2 pivot{0.5f, 0.5f};   // 0..1; (0.5, 0.5) is the centre, (0, 1) the top-left corner
    Color color = kWhite;
    int depth = 0;
    bool blocksPointer = false;  // takes presses even without a button (panels, dialog backs)

    [[nodiscard]] Color GetTint() const override { return color; }
    void SetTint(Color c) override { color = c; }
    // The widget's rectangle in its object's space.
    [[nodiscard]] UiRect LocalRect() const;
    // The point (interface pixels) lies on the widget, its object's rotation and scale included.
    [[nodiscard]] bool Contains(Vec2 uiPoint) const;
    // Own alpha times the alpha of every Panel above it.
    [[nodiscard]] float DrawAlpha() const;
    // Bounds in interface pixels (axis-aligned around the transformed rectangle).
    [[nodiscard]] UiRect UiBounds() const;
};

// A picture from the atlas by name.
class UiSprite : public Widget {
public:
    std::string picture;
    DrawMode drawMode = DrawMode::Simple;
    float sliceBorder = 0.5f;  // sliced: share of the shorter side kept unstretched at each edge
    bool flipX = false;
    Vec2 uvOffset{};           // tiled: scrolling offset in picture widths and heights
    Vec2 uvScale{1, 1};        // tiled: repeats across the widget
    float fillAmount = 1.0f;   // share drawn from the left (bars, timers)

    void SetPicture(const std::string& name) { picture = name; }
    // Size the widget to the picture's pixels times factor.
    void MakePixelPerfect(float factor = 1.0f);
};

// Text with the colour markup, aligned inside the widget, wrapped when `wrap` is set.
class Label : public Widget {
public:
    std::string text;
    float fontSize = 36;         // virtual pixels; see TextSize(role)
    bool bold = true;
    TextAlign align = TextAlign::Center;
    bool wrap = false;           // break lines at size.x; otherwise size follows the text
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.9f};
    float outlineWidth = 3;      // virtual pixels
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.55f};
    Vec2 shadowOffset{3, -4};    // virtual pixels

    Label() { size = {0, 0}; }
    void SetText(std::string t) { text = std::move(t); }
    // The laid-out text at the label's size (cached until the text or size changes).
    const TextLayout& Layout();
    // The area the text takes, in virtual pixels.
    [[nodiscard]] Vec2 PrintedSize();

private:
    TextLayout layout_;
    std::string laidText_;
    float laidSize_ = -1, laidWidth_ = -1;
    bool laidBold_ = false, laidWrap_ = false;
};

// A bar: a background and a fill whose drawn width is value x width (the ends keep their shape).
class Bar : public Widget {
public:
    std::string background = "ui_bar_bg";
    std::string fill = "ui_bar_fill_green";
    Color fillColor = kWhite;
    float padding = 4;  // fill inset inside the background
    void SetValue(float v) { value_ = Clamp01(v); }
    [[nodiscard]] float Value() const noexcept { return value_; }
    // Sets the fill's drawn width directly in virtual pixels.
    void SetFillWidth(float px);
    [[nodiscard]] float FillWidth() const;

private:
    float value_ = 1.0f;
};

// A group: its alpha fades everything below it; with `clip` nothing below draws outside its rect.
class Panel : public Component, public Tintable {
public:
    float alpha = 1.0f;
    bool clip = false;
    Vec2 clipSize{0, 0};  // centred on the object; used when clip is on
    [[nodiscard]] Color GetTint() const override { return {1, 1, 1, alpha}; }
    void SetTint(Color c) override { alpha = c.a; }
};

}  // namespace nk
