#pragma once
// Small builders for the in-match screens: labels, pictures, bars and buttons on the interface
// canvas, placed in virtual pixels (1920 x 1080, origin at the centre, y up).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nockout::screen {

nk::Label* Label(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 pos, float fontSize,
                 nk::Color color = nk::kWhite);
nk::UiSprite* Picture(nk::World& w, nk::Object* parent, const std::string& picture, nk::Vec2 pos, nk::Vec2 size);
// A bar whose fill width is set in pixels; starts full.
nk::Bar* Bar(nk::World& w, nk::Object* parent, nk::Vec2 pos, nk::Vec2 size, const std::string& fill);
// A button picture with a caption; `onClick` runs on a tap.
nk::Button* Button(nk::World& w, nk::Object* parent, const std::string& picture, const std::string& caption,
                   nk::Vec2 pos, nk::Vec2 size, std::function<void()> onClick);
// An object pinned to a side of the visible screen (-1, 0, +1 on each axis) at an offset.
nk::Object* Anchored(nk::World& w, nk::Object* parent, const std::string& name, nk::Vec2 side, nk::Vec2 offset);

// Sets a figure's anchor in the world so the figure under it stands with its feet on a point of a
// screen (its own pixels) and is `heightUi` of them tall: the figure hangs `drop` anchor units
// below the anchor and stands `figureHeight` of them tall. False without a camera or a canvas.
bool PlaceFigureAnchor(nk::Transform& anchor, const nk::Object& screen, nk::Vec2 feetUi, float heightUi,
                       float figureHeight, float drop);

// Whether the window the object's canvas shows is taller than it is wide (an upright phone):
// screens take their upright arrangement there.
bool Upright(const nk::Object& o);

// A screen laid out twice: for a wide window, as it was drawn for the landscape phone, and for a
// tall one, its rows and columns re-flowed so the text keeps the phone's size and the panels
// use the height. Each part listed has its place (a picture also its size) in both; the screen's
// fit takes the design area of the arrangement shown. On a window taller than the upright design
// the upright places spread out from the middle (up to `spread` times), so the height goes to
// the screen rather than to empty bands above and below it. An anchored part keeps its anchor:
// its offset from the window's edge is what changes.
class Arrangement : public nk::Behaviour {
public:
    nk::Vec2 wideDesign = nk::kUiReference;
    nk::Vec2 tallDesign{1080, 1350};
    float spread = 1.45f;

    // The part's place on a tall window; on a wide one it keeps the place it has now. A part
    // that `spreads` moves out with the window's extra height (one inside a placed group moves
    // with its group instead).
    void Place(nk::Object* part, nk::Vec2 tall, bool spreads = true);
    // Both places given (a part moved again while the screen is shown: a goal row, a button).
    void Place(nk::Object* part, nk::Vec2 wide, nk::Vec2 tall, bool spreads = true);
    // The picture's size on a tall window; on a wide one the size it has now. A picture that
    // `stretches` grows in height as the places spread (a panel holding spread parts).
    void Size(nk::UiSprite* picture, nk::Vec2 tall, bool stretches = false);
    // Runs after the parts are placed, with the arrangement shown (true: upright).
    std::vector<std::function<void(bool upright)>> onTurn;

    // True while the upright arrangement is shown.
    [[nodiscard]] bool Tall() const { return tall_; }
    // How far the upright places are spread on this window (1 on the upright design's own shape).
    [[nodiscard]] float Stretch() const { return stretch_; }
    // Where a part given these two places stands in the arrangement shown now.
    [[nodiscard]] nk::Vec2 Where(nk::Vec2 wide, nk::Vec2 tall, bool spreads = true) const;
    // Lays the screen out for the window it shows now (nothing moves while the window keeps its shape).
    void Apply(bool force = false);
    void Start() override { Apply(); }
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    struct Part {
        nk::Handle<nk::Object> object;
        nk::Vec2 wide, tall;
        bool spreads = true;
    };
    struct Sized {
        nk::Handle<nk::UiSprite> picture;
        nk::Vec2 wide, tall;
        bool stretches = false;
    };
    [[nodiscard]] nk::Vec2 SizeNow(const Sized& s) const;
    void Put(const Part& p) const;
    std::vector<Part> parts_;
    std::vector<Sized> sizes_;
    bool tall_ = false;
    float stretch_ = 1;
    bool applied_ = false;
};

// The arrangement of a screen's root (made on first use; the root is fitted to the window).
Arrangement* Arrange(nk::Object& root);

}  // namespace nockout::screen
