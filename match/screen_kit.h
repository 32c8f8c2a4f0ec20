#pragma once
// Small builders for the in-match screens: labels, pictures, bars and buttons on the interface
// canvas, placed in virtual pixels (1920 x 1080, origin at the centre, y up).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_arrange.h"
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

// A match screen's upright design area (at 800x1000 and 1080x2340 it draws at the phone's letter
// size) and how far its upright places spread out on a window taller than that.
inline constexpr nk::Vec2 kTallDesign{1080, 1350};
inline constexpr float kSpread = 1.45f;
// The arrangement of a screen's root, made on first use with the upright design `tallDesign`
// (the root is fitted to the window).
nk::UiArrangement* Arrange(nk::Object& root, nk::Vec2 tallDesign = kTallDesign);

}  // namespace nockout::screen
