/*
 * Lists the screens to be checked and audits the layout of one once it has come to rest.
 * EveryScreen gives the scene, panel and screen names, SettleFrames the number of frames to wait,
 * and LayoutWatch counts those frames and then runs the audit with the frame borders from
 * ScreenLayoutRules.
 */
#include "menus/layout_check.h"

#include <map>

#include "match/scenes.h"
#include "match/solo_scenes.h"
#include "menus/menu_scene.h"
#include "platform/core/world.h"
#include "platform/ui/panel_registry.h"
#include "platform/ui/widget.h"

namespace nockout {

nk::LayoutRules ScreenLayoutRules() {
    // Border lines of the interface art, in the pictures' pixels (left, top, right, bottom): the
    // room of a window starts inside its gold line, a button's inside its plate and rounded ends.
    static const std::map<std::string, nk::FrameArt, std::less<>> frames = {
        {"ui_panel", {{256, 256}, {18, 18, 18, 18}}},
        {"ui_panel_dark", {{128, 128}, {5, 5, 5, 5}}},
        {"ui_ribbon", {{512, 120}, {63, 13, 63, 29}}},
        {"ui_mainmenu_header_bar", {{320, 80}, {30, 10, 30, 10}}},
        {"ui_btn_green", {{320, 120}, {22, 8, 22, 14}}},
        {"ui_btn_normal", {{320, 120}, {22, 8, 22, 14}}},
        {"ui_btn_yellow", {{320, 120}, {22, 8, 22, 14}}},
        {"ui_btn_blue", {{320, 120}, {22, 8, 22, 14}}},
        {"ui_btn_red", {{320, 120}, {22, 8, 22, 14}}},
        {"ui_shop_tab_select", {{300, 110}, {20, 8, 20, 12}}},
        {"ui_shop_tab_unselect", {{300, 110}, {20, 8, 20, 12}}},
    };
    nk::LayoutRules r;
    // The lookup captures nothing because the table is static, so the returned rules stay valid
    // after this function ends. A picture not in the table has no frame.
    r.frame = [](const nk::UiSprite& s) -> std::optional<nk::FrameArt> {
        auto it = frames.find(s.picture);
        if (it == frames.end()) return std::nullopt;
        return it->second;
    };
    return r;
}

std::string CheckedScreen::Name() const {
    if (!panel.empty()) return scene + " --panel " + panel;
    if (!screen.empty()) return scene + " --match-screen " + screen;
    return scene;
}

std::vector<CheckedScreen> EveryScreen() {
    std::vector<CheckedScreen> out;
    for (const nk::PanelEntry& e : MenuPanels().Entries()) out.push_back({kMenuScene, e.name, ""});
    for (const char* scene : {kCampaignScene, kSurvivalScene, kTwoPlayersScene})
        for (const std::string& s : MatchScreens(scene)) out.push_back({scene, "", s});
    return out;
}

int SettleFrames(const CheckedScreen& s) {
    // 840 frames, 14 s at 60 frames a second, against 3 s for the rest.
    if (s.screen == "win" || s.screen == "wheel" || s.screen == "lose" || s.screen == "postgame") return 60 * 14;
    if (!s.screen.empty()) return 60 * 3;
    return 60 * 3;
}

bool LayoutWatch::Frame(nk::World& w) {
    if (done_) return false;
    // Another scene or a pending load starts the count again: with a settle of 180, a load after
    // 100 frames means 180 more, not 80.
    if (w.CurrentScene() != scene_ || w.PendingLoad()) {
        shown_ = 0;
        return false;
    }
    // The count includes the current frame, so a settle of 180 audits on the 180th frame in a row.
    if (++shown_ < settle_) return false;
    problems_ = nk::AuditLayout(w, ScreenLayoutRules());
    done_ = true;
    return true;
}

}  // namespace nockout
