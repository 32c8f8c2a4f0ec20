#pragma once
// The campaign map: one page per world in a horizontal scroll view that snaps to a page, each
// page a grid of level boxes with their lock and stars. A tap on an unlocked box starts the level.
#include <array>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/widget.h"

namespace nockout {

class PanelsController;
struct World;

class LevelItem : public nk::Behaviour {
public:
    nk::Handle<nk::Label> lbLevel;
    std::array<nk::Handle<nk::UiSprite>, 3> sprStar;
    nk::Handle<nk::UiSprite> sprItem;
    int32_t idLevel = 0, idWorld = 0;
    bool unlocked = false;

    void SetItem(int32_t world, int32_t level, int32_t star, bool isUnlocked);
    void ClickItem();
};

class GridLevelItem : public nk::Behaviour {
public:
    std::vector<nk::Handle<LevelItem>> items;
    int32_t WordID = 0;

    void SetItem(const World& world);
};

class CampaignUI : public nk::Behaviour {
public:
    nk::Handle<PanelsController> controller;
    std::vector<nk::Handle<GridLevelItem>> worlds;
    nk::Handle<nk::ScrollView> scrollView;
    nk::Handle<nk::Grid> grdLevel;
    nk::Handle<nk::Label> lbWorld;
    nk::Handle<nk::CenterOnChild> centerer;
    nk::Handle<nk::UiSprite> sprBackground, sprBG;
    nk::Handle<nk::UiSprite> sprLeft, sprRight;
    // Under the pages: the way on (what opens a locked world or level, where a new player starts).
    nk::Handle<nk::Label> lbHint;

    void NextWorld();
    void PrevWorld();
    void Close();
    void SetWorldName(const std::string& wname);
    void Centering(nk::Object* g);
    void CenterDone();
    // The hint for the centred page; a tap on a locked level says what opens it.
    void ShowPageHint();
    void ShowHint(const std::string& text);
    // The index of the centred page, -1 before the first centring.
    [[nodiscard]] int CenteredWorld() const;

    void OnEnable() override;

private:
    bool subscribed_ = false;
};

// Builds the map as panel 5 of the switcher.
CampaignUI* BuildCampaignPanel(nk::World& w, nk::Object* panels, PanelsController* pc);

}  // namespace nockout
