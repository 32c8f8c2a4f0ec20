#include "progression/preview_fighter.h"

#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "progression/ui_kit.h"

namespace nockout {

bool PreviewFighter::Show(nk::Object& dummy, int32_t outfit, int32_t bowId) {
    GameData* gd = GameData::instance;
    if (!gd || !gd->GetStickmanTemplate(outfit, true) || !gd->GetBowTemplate(bowId)) {
        nk::log_warning("preview: no outfit " + std::to_string(outfit) + " or bow " + std::to_string(bowId) + " in the tables");
        return false;
    }
    nk::World& w = dummy.GetWorld();
    if (!figure) {
        nk::Object* body = w.Create("Figure", &dummy);
        figure = ui::Pic(w, body, "char0", {0, 40}, {430, 430});
        // A slow breath, so the figure does not look pasted on.
        nk::Tween* t = nk::TweenScale(*body, {1, 1}, {1.03f, 1.03f}, 1.4f, nk::TweenStyle::PingPong);
        t->curve = nk::TweenCurve::EaseInOut;
        t->ignoreTimeScale = true;
        nk::Object* badge = w.Create("Bow", &dummy);
        badge->SetLocalPosition({160, -170});
        ui::Pic(w, badge, "ui_armory_slot_blue", {0, 0}, {150, 150});
        bow = ui::Pic(w, badge, "bow0_icon", {0, 0}, {124, 124});
    }
    outfitID = outfit;
    bowID = bowId;
    figure->picture = "char" + std::to_string(outfit);
    bow->picture = "bow" + std::to_string(bowId) + "_icon";
    return true;
}

}  // namespace nockout
