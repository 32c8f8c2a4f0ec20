#pragma once
// The chest reward panel: the chest drops in, opens, its rewards fly out of the light one by one,
// and Continue closes the panel: what it shows was paid for and granted before it opened. ChestRewardItem is also the reward tile of the victory wheel.
#include <functional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "progression/chests.h"

namespace nockout {

class CongratsPanelUI;

// One reward tile: a rank frame, the reward's icon, its stars and its name.
class ChestRewardItem : public nk::Behaviour {
public:
    nk::Handle<nk::UiSprite> sprBG, sprIconBow, sprIconChar, sprIconJewel, sprGold, sprDiamond, sprMana;
    nk::Handle<nk::Object> gridStar;
    std::vector<nk::Handle<nk::Object>> starObject;
    nk::Handle<nk::Label> lbName;
    nk::Handle<nk::Tween> tpos, taph;

    void SetItem(const ChestReward& reward);
    // Flies in from `start` (local to the tile's parent) to its own place.
    void Run(nk::Vec2 start);
    // Marks the tile as won (the victory wheel).
    void TickIt();

    static constexpr nk::Vec2 kSize{220, 270};
    // A tile under `parent`, invisible until it runs.
    static ChestRewardItem* Build(nk::World& w, nk::Object* parent);
};

// The closed and open pictures of one chest kind; opening tells the panel.
class ChestAnimate : public nk::Behaviour {
public:
    nk::Handle<CongratsPanelUI> controller;
    nk::Handle<nk::Object> closeg, openg;
    nk::Handle<nk::Tween> intro;
    void OnEnable() override;
    void OpenIt();

private:
    bool opened_ = false;
};

class CongratsPanelUI : public nk::Behaviour {
public:
    nk::Handle<ChestAnimate> commonChest, rareChest, epicChest;
    std::vector<nk::Handle<ChestRewardItem>> items;
    nk::Handle<nk::Object> gridItem, anhsang;
    nk::Handle<nk::Tween> continueButton;
    nk::Handle<nk::Button> continueTouch;
    nk::Handle<nk::Label> lbTitle;
    std::vector<ChestReward> rewards;

    void SetShow(std::vector<ChestReward> rewards, int32_t chestID);
    void OpenChest();
    nk::Routine ShowItemNow();
    void Continue();
    [[nodiscard]] bool Revealed() const noexcept { return revealed_; }

    // The panel (hidden) under `parent`.
    static CongratsPanelUI* Build(nk::World& w, nk::Object* parent);

private:
    bool revealed_ = false;
    bool closed_ = true;
};

}  // namespace nockout
