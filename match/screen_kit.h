#pragma once
// Small builders for the in-match screens: labels, pictures, bars and buttons on the interface
// canvas, placed in virtual pixels (1920 x 1080, origin at the centre, y up).
#include <functional>
#include <string>

#include "platform/ui/button.h"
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

}  // namespace nockout::screen
