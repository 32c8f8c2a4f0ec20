#pragma once
// The combat pictures, painted into the atlas at start-up:
//   "char"+id, "char"+id+"_red"            an outfit's figure (blue, the menus' variant, and red)
//   "char"+id+"_head_blue" / "_red", "char"+id+"_torso_blue" / "_red", "char"+id+"_limb_blue" / "_red"
//                                          the body pieces of that outfit in a fight
//   "stick_head", "stick_torso", "stick_limb", "stick_platform"
//                                          plain pieces that take a team tint, and the platform
//   "bow"+id                               a bow, upright, with its string at rest (hand and slots)
//   "bow"+id+"_icon"                       the bow leaning, with its string and a resting arrow
//   "bow"+id+"_fight", "bow0_blue", "bow0_red"
//                                          upright without string, for a hand whose string is a line
//   "arrow"+id                             the arrow of bow id, pointing along +x
//   id+"_item"                             a jewel
//   "hpbar_frame", "hpbar_fill" (light: tint it), "guide_dot", "drag_circle", the effects' particles.
#include <string>

#include "platform/core/math.h"

namespace nockout {

class ItemCatalogue;

// Paints every item of the catalogue (and at least ids 0..19 of each kind, and 32 arrows).
void RegisterCombatArt(const ItemCatalogue& items);
void RegisterCombatArt();  // the ids 0..19 of each kind, without a catalogue

struct OutfitPictures {
    std::string head, torso, limb;
};
// The body pieces of an outfit for a team (draw them untinted).
[[nodiscard]] OutfitPictures OutfitBodyPictures(int outfitId, bool blue);
// The trail colour of the arrows of a bow (the head of the trail; it fades to clear).
[[nodiscard]] nk::Color ArrowTrailColor(int bowId);

}  // namespace nockout
