#pragma once
// Builders shared by the menu's panels: panel roots, titles, back buttons, badges and dialogs, in
// virtual pixels of the 1920 x 1080 interface (origin at the centre, y up).
#include <functional>
#include <string>

#include "match/screen_kit.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nockout::menu {

// A full-screen panel root, hidden until the switcher shows it.
nk::Object* Panel(nk::World& w, nk::Object* parent, const std::string& name);
// The panel's title on a ribbon at the top of the screen.
nk::Label* Title(nk::World& w, nk::Object* panel, const std::string& text);
// The back button in the top-left corner.
nk::Button* BackButton(nk::World& w, nk::Object* panel, std::function<void()> onClick);
// A red "!" on the top-right corner of a button, hidden at first.
nk::Object* Badge(nk::World& w, nk::Object* button);
// A button with a caption and an optional icon picture left of it.
nk::Button* Button(nk::World& w, nk::Object* parent, const std::string& picture, const std::string& caption,
                   nk::Vec2 pos, nk::Vec2 size, std::function<void()> onClick, float fontSize = 0);
// A dimmed full-screen back that takes every press, with a window of the given size on it.
// Returns the window; the whole overlay is its parent (hidden at first).
nk::Object* Dialog(nk::World& w, nk::Object* parent, const std::string& name, nk::Vec2 size);
// Sets a button's picture and touch area together ("ui_btn_normal" is the look of a button that
// cannot act).
void SetButtonState(nk::Button* b, const std::string& picture, bool touchable);

}  // namespace nockout::menu
