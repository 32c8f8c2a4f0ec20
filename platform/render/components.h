#pragma once
// What can be drawn: components the renderer collects from active objects every frame.
// Draw order: sorting layer ("Default" < "Upper" < "UpOfUp", then any other names in the order
// they were first used), then sorting order, then creation order.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/tween.h"

namespace nk {

int SortingLayerIndex(const std::string& name);

class Renderable : public Component, public Tintable {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    [[nodiscard]] Color GetTint() const override { return color; }
    void SetTint(Color c) override { color = c; }
    Color color = kWhite;
    [[nodiscard]] long Sequence() const noexcept { return seq_; }

protected:
    void OnAttach() override;
    void OnDetach() override;

private:
    long seq_ = 0;
};

enum class DrawMode { Simple, Sliced, Tiled };

// A picture from the atlas by name, centred on the object (plus offset), sized in world units.
class Sprite : public Renderable {
public:
    std::string picture;       // atlas name, e.g. "char3", "bow0", "ui_btn_green"
    Vec2 size{1, 1};           // world units before the object's scale
    Vec2 pivot{0.5f, 0.5f};    // 0..1 within the picture; 0.5,0.5 is the centre
    Vec2 offset{};             // local offset of the pivot
    bool flipX = false;
    DrawMode drawMode = DrawMode::Simple;
    float sliceBorder = 0.25f; // sliced: share of the shorter side kept unstretched at each edge
    Vec2 uvOffset{};           // scrolling texture offset (tiled)
    Vec2 uvScale{1, 1};
    // A layer of a backdrop: upright, drawn whole or tiled sideways. The renderer leaves out the
    // parts that the opaque rows of a backdrop layer drawn after it hide (the picture's coverage
    // is kept by the atlas: KeepCoverage), so each pixel of a layered backdrop is shaded about once.
    bool backdropLayer = false;
};

// A polyline in world space (or in the object's space when worldSpace is false).
class LineRenderer : public Renderable {
public:
    std::vector<Vec2> points;
    bool worldSpace = true;
    float startWidth = 0.05f, endWidth = 0.05f;
    Color startColor = kWhite, endColor = kWhite;
    bool dashed = false;  // drawn as dots (guide lines)
};

// A fading trail behind a moving object.
class TrailRenderer : public Renderable {
public:
    float time = 0.25f;  // seconds a point stays
    float startWidth = 0.1f, endWidth = 0.0f;
    Color startColor = kWhite, endColor{1, 1, 1, 0};
    bool emitting = true;
    void Clear() { points_.clear(); }
    // Called by the renderer each frame with the current time.
    void Sample(double now);
    struct Point { Vec2 p; double t; };
    [[nodiscard]] const std::vector<Point>& Points() const noexcept { return points_; }

private:
    std::vector<Point> points_;
};

enum class TextAlign { Left, Center, Right };

// World-space text with the [RRGGBBAA]...[-] colour markup.
class TextMesh : public Renderable {
public:
    std::string text;
    float height = 0.5f;  // world units per line
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool outline = true;
    Color outlineColor{0, 0, 0, 0.85f};
};

}  // namespace nk
