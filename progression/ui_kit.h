#pragma once
// Builders for the progression screens: pictures, labels that shrink to their room, buttons with
// captions and windows with a title ribbon, placed in virtual pixels (1920 x 1080, centre origin,
// y up).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/ui_arrange.h"
#include "platform/ui/widget.h"

namespace nockout::ui {

nk::UiSprite* Pic(nk::World& w, nk::Object* parent, const std::string& picture, nk::Vec2 at, nk::Vec2 size,
                  bool sliced = false);
// A label; with maxWidth > 0 its font shrinks until the text fits that width.
nk::Label* Text(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 at, float size,
                float maxWidth = 0, nk::TextAlign align = nk::TextAlign::Center);
// Sets a label's text and shrinks its font (from `size`) to fit maxWidth.
void SetFitted(nk::Label* label, const std::string& text, float size, float maxWidth);
// A button picture with a caption (child "Caption"); `onClick` runs on a tap.
nk::Button* Btn(nk::World& w, nk::Object* parent, const std::string& picture, const std::string& caption,
                nk::Vec2 at, nk::Vec2 size, std::function<void()> onClick);
[[nodiscard]] nk::Label* Caption(nk::Button* b);
// Picture and touch area of a button together: the game's green (can act), normal (cannot) and
// yellow (done) states.
void SetButton(nk::Button* b, const std::string& picture, bool touchable);
void SetCaption(nk::Button* b, const std::string& text);

struct Window {
    nk::Object* root = nullptr;   // the whole window (dim included); hide it to close
    nk::Object* body = nullptr;   // content, centred in the panel
    nk::Label* title = nullptr;
    nk::Button* close = nullptr;
    nk::UiSprite* panel = nullptr;
    nk::UiSprite* ribbon = nullptr;
};
// A dimmed screen, a panel of `size` with a title ribbon and a close button in its corner.
Window MakeWindow(nk::World& w, nk::Object* parent, const std::string& name, const std::string& title, nk::Vec2 size,
                  std::function<void()> onClose);

// How far a window and what it holds spread out over a tall phone's height (upright, on a window
// taller than the upright design).
inline constexpr float kTallSpread = 1.45f;
// Gives a window its shape on a window taller than wide: a panel of `size` (its ribbon, title and
// close button on its new edges); `parts` holds how the content moves, `also` what else turns.
void ArrangeUpright(const Window& win, nk::Vec2 size, std::shared_ptr<nk::UiArrangement> parts,
                    std::function<void(bool portrait)> also = {});

// "HH:MM:SS" with at least two digits each; hours are not wrapped at 24.
[[nodiscard]] std::string Clock(int64_t ticks);

}  // namespace nockout::ui
