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
        // The offered bow in the figure's front hand, its string on the drawn string's ends: made
        // first, so the hand closes over its grip. The figure's picture is 160 x 186 pixels, the
        // hand at (121, 88) of it; the bow's own picture 60 x 160 with the string at 0.28 of its
        // width and the limbs over 0.92 of its height.
        bow = ui::Pic(w, body, "bow0_fight", kHeldBowAt, kHeldBowSize);
        figure = ui::Pic(w, body, "char0_pose", kFigureAt, kFigureSize);
        // A slow breath, so the figure does not look pasted on.
        nk::Tween* t = nk::TweenScale(*body, {1, 1}, {1.03f, 1.03f}, 1.4f, nk::TweenStyle::PingPong);
        t->curve = nk::TweenCurve::EaseInOut;
        t->ignoreTimeScale = true;
    }
    outfitID = outfit;
    bowID = bowId;
    figure->picture = "char" + std::to_string(outfit) + "_pose";
    bow->picture = "bow" + std::to_string(bowId) + "_fight";
    return true;
}

}  // namespace nockout
