#pragma once
// The parts the campaign, survival and two-player screens share, built once with what differs:
// the START and MENU buttons of a pre-game screen, the win and loss banners, the rewards and
// statistics block and the row of result buttons that closes up around a hidden one.
#include <array>
#include <functional>
#include <string>

#include "match/screen_kit.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nockout::kit {

// START at `startPos` and MENU in the top-left corner.
struct StartMenu {
    nk::Button* start = nullptr;
    nk::Button* menu = nullptr;
};
StartMenu StartAndMenu(nk::World& w, nk::Object* root, nk::Vec2 startPos, nk::Vec2 startSize,
                       std::function<void()> onStart, std::function<void()> onMenu);

// The ribbons of a won and a lost match ("LeftWin", "LeftLose"); the settlement shows one.
struct Banners {
    nk::Object* win = nullptr;
    nk::Object* lose = nullptr;
};
Banners ResultBanners(nk::World& w, nk::Object* root, const std::string& winText, float winSize, float ribbonWidth);
// The ribbons' height on an upright window: under the counters, which take the top edge there.
inline constexpr float kTallRibbonY = 467.5f;
// The ribbons' height on an upright window.
void PlaceBanners(nk::UiArrangement& lay, const Banners& b, float ribbonY);

// Where the rewards block puts its parts: the panel, the header, the coins and diamonds row and
// the four statistics (Kills, Headshots, Damage, Arrows).
struct RewardsLayout {
    nk::Vec2 panel, panelSize;
    float headerY = 0;
    float currencyY = 0, coinX = 0, diamondX = 0, amountGap = 110, amountSize = 46, iconSize = 56;
    nk::Vec2 marker;
    float statNameX = 0, statValueX = 0, statFirstY = 0, statStep = 42, statNameSize = 38, statValueSize = 40;
};
struct Rewards {
    nk::Object* block = nullptr;  // the panel and all on it, placed at the panel's middle
    nk::Label* gold = nullptr;
    nk::Label* diamond = nullptr;
    nk::Object* marker = nullptr;  // "headshots pay diamonds", shown on a win
    std::array<nk::Label*, 4> stats{};  // kills, headshots, damage, arrows
};
// With an arrangement, an upright window lays the block out wider and lower: the statistics in
// two columns under the coins and diamonds.
Rewards RewardsBlock(nk::World& w, nk::Object* root, const RewardsLayout& at, nk::UiArrangement* lay = nullptr);

// A row of result buttons centred on `centre`: the active ones stand side by side with `gap`
// between them, so a hidden button leaves no hole. Where they would be wider than `maxWidth`
// (a narrow window) they go on to a second line under the first, each line centred, the lines
// together centred on the row's place.
class ButtonRow : public nk::Behaviour {
public:
    float gap = 30;
    float maxWidth = 0;  // 0: one line however wide
    float lineGap = 24;
    void Arrange();
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
};
nk::Object* Row(nk::World& w, nk::Object* root, nk::Vec2 centre);
// The row's place on an upright window, where it wraps at `width`.
void PlaceRow(nk::UiArrangement& lay, nk::Object* row, nk::Vec2 tall, float width = 1000);
// A button of a result row, named by its caption.
nk::Object* RowButton(nk::World& w, nk::Object* row, const char* picture, const char* caption, float width,
                      std::function<void()> onClick, float height = 110);

}  // namespace nockout::kit
