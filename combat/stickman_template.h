#pragma once
// Templates of the fight: builder functions that make a fresh fighter, bow, arrow or jewel from
// the item catalogue's data.
//
// The fighter is a stick figure about 4.9 units tall standing with its feet at its origin, facing
// right. Its pieces are named after the joints the pose driver and the rules look for:
//   Hips ─ Spine ─ Chest ─ Head
//                        ├ LeftArm ─ LeftHand ─ LeftFist, weaponHold
//                        └ RightArm ─ RightHand ─ RightFist, RightHolder
//        ├ RightLeg ─ RightKnee ─ RightFoot
//        └ LeftLeg ─ LeftKnee ─ LeftFoot
// and a platform ("Ground") under the feet. Every piece but weaponHold and RightHolder is a hit
// zone with its own kinematic body, hinged to the piece above it at its own origin.
#include <string>

#include "data/item_catalogue.h"
#include "platform/core/math.h"

namespace nk {
class World;
class Object;
}  // namespace nk

namespace nockout {

class Arrow;
class Bow;
class Jewel;
class Stickman;

// Object layers of the fight: body zones do not collide with each other (a ragdoll would tangle
// in itself), nor arrows with arrows.
inline constexpr int kBodyLayer = 8;
inline constexpr int kArrowLayer = 9;

// The damage and knock-back multipliers of each zone, in one table.
struct ZoneInfo {
    const char* name;
    float damage;
    float force;
    bool head;
};
[[nodiscard]] const ZoneInfo* FindZoneInfo(const std::string& name);

// The pictures of a fighter's body for an outfit and a team.
struct BodyLook {
    std::string head, torso, limb, platform;
    nk::Color tint;
};
[[nodiscard]] BodyLook StickmanLook(int outfitId, bool blue);

// A fresh fighter for an outfit, blue (team 0) or red (team 1), created and ready for the spawner.
// `size` multiplies every length of the figure (pieces, colliders, platform): the battlefield
// builds its fighters at its own size; nothing is rescaled afterwards.
Stickman* BuildStickman(nk::World& world, const OutfitTemplate& outfit, bool blue, nk::Object* parent = nullptr,
                        float size = 1.0f);
// A fresh bow and jewel, children of `parent` (normally the fighter); the bow and the arrows it
// makes are built at `size` like the fighter.
Bow* BuildBow(nk::World& world, const BowTemplateData& bow, nk::Object* parent = nullptr, float size = 1.0f);
Jewel* BuildJewel(nk::World& world, const JewelTemplateData& jewel, nk::Object* parent = nullptr);
// A fresh arrow at the origin, not yet launched.
Arrow* BuildArrow(nk::World& world, float size = 1.0f);

// Builds the bow and jewel as children of the fighter and equips them (the jewel may be null).
void ArmStickman(Stickman& s, const BowTemplateData& bow, const JewelTemplateData* jewel);

}  // namespace nockout
