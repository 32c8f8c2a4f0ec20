/*
 * Builds the fight's objects as trees of named children, adds their components and links them
 * through handles, so the rules and the pose driver find them ready. The fighter comes from a
 * table of pieces walked parent first; its handles are filled before its side is set and OnCreated
 * runs. ArmStickman then builds a bow and an optional jewel under that fighter and equips them.
 * The bow keeps a function that makes its arrows later at the same size. Builders that add
 * colliders first switch off collisions within the body layer and within the arrow layer.
 */
#include "combat/stickman_template.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/arrow.h"
#include "combat/bow.h"
#include "combat/jewel.h"
#include "combat/stickman.h"
#include "combat/stickman_ai.h"
#include "combat/stickman_anim.h"
#include "combat/stickman_part.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"

namespace nockout {

namespace {

// A headshot doubles and more; limbs take less than a full hit.
constexpr ZoneInfo kZones[] = {
    {"Head", 2.5f, 1.0f, true},      {"Chest", 1.25f, 1.0f, false},   {"Spine", 1.0f, 1.0f, false},
    {"Hips", 1.0f, 1.0f, false},     {"LeftArm", 0.6f, 0.7f, false},  {"RightArm", 0.6f, 0.7f, false},
    {"LeftHand", 0.5f, 0.6f, false}, {"RightHand", 0.5f, 0.6f, false}, {"LeftFist", 0.4f, 0.5f, false},
    {"RightFist", 0.4f, 0.5f, false}, {"RightLeg", 0.75f, 0.8f, false}, {"LeftLeg", 0.75f, 0.8f, false},
    {"RightKnee", 0.6f, 0.7f, false}, {"LeftKnee", 0.6f, 0.7f, false}, {"RightFoot", 0.5f, 0.6f, false},
    {"LeftFoot", 0.5f, 0.6f, false},
};

// One piece of the figure: where its joint sits in its parent, its box and its weight.
struct Piece {
    const char* name;
    const char* parent;  // nullptr: the fighter's root
    nk::Vec2 at;         // joint position in the parent
    nk::Vec2 size;
    nk::Vec2 offset;     // box centre from the joint
    float mass;
    int order;           // drawing order among the pieces
    enum Kind { Torso, Head, Limb } kind;
    float lo, hi;        // hinge limits (the eight named joints get theirs from the facing)
};

// Rows run parent before child, because BuildStickman looks the parent up among the pieces already
// made. The joints stack up from the origin: hips 2.2, leg -0.1, knee -1.0 and foot -0.9 leave the
// ankle at 0.2, and the foot's box (centre -0.09, half height 0.09) ends at 0.02, just above the
// platform.
constexpr Piece kPieces[] = {
    {"Hips", nullptr, {0, 2.2f}, {0.6f, 0.45f}, {0, 0}, 12, 1, Piece::Torso, 0, 0},
    {"Spine", "Hips", {0, 0.2f}, {0.35f, 0.8f}, {0, 0.4f}, 12, 2, Piece::Torso, -60, 60},
    {"Chest", "Spine", {0, 0.8f}, {0.6f, 0.75f}, {0, 0.375f}, 15, 3, Piece::Torso, -60, 60},
    {"Head", "Chest", {0, 0.85f}, {0.75f, 0.75f}, {0, 0.4f}, 6, 4, Piece::Head, -30, 30},
    {"LeftArm", "Chest", {0, 0.7f}, {0.2f, 0.7f}, {0, -0.35f}, 4, -6, Piece::Limb, -150, 150},
    {"LeftHand", "LeftArm", {0, -0.7f}, {0.18f, 0.65f}, {0, -0.325f}, 3, -5, Piece::Limb, 0, 0},
    {"LeftFist", "LeftHand", {0, -0.65f}, {0.22f, 0.22f}, {0, 0}, 1.5f, -4, Piece::Limb, -40, 40},
    {"RightArm", "Chest", {0, 0.7f}, {0.2f, 0.7f}, {0, -0.35f}, 4, 6, Piece::Limb, -150, 150},
    {"RightHand", "RightArm", {0, -0.7f}, {0.18f, 0.65f}, {0, -0.325f}, 3, 7, Piece::Limb, 0, 0},
    {"RightFist", "RightHand", {0, -0.65f}, {0.22f, 0.22f}, {0, 0}, 1.5f, 8, Piece::Limb, -40, 40},
    {"RightLeg", "Hips", {0.12f, -0.1f}, {0.25f, 1.0f}, {0, -0.5f}, 8, 0, Piece::Limb, 0, 0},
    {"RightKnee", "RightLeg", {0, -1.0f}, {0.22f, 0.9f}, {0, -0.45f}, 6, 0, Piece::Limb, 0, 0},
    {"RightFoot", "RightKnee", {0, -0.9f}, {0.4f, 0.18f}, {0.1f, -0.09f}, 3, 0, Piece::Limb, -30, 30},
    {"LeftLeg", "Hips", {-0.12f, -0.1f}, {0.25f, 1.0f}, {0, -0.5f}, 8, -1, Piece::Limb, 0, 0},
    {"LeftKnee", "LeftLeg", {0, -1.0f}, {0.22f, 0.9f}, {0, -0.45f}, 6, -1, Piece::Limb, 0, 0},
    {"LeftFoot", "LeftKnee", {0, -0.9f}, {0.4f, 0.18f}, {0.1f, -0.09f}, 3, -1, Piece::Limb, -30, 30},
};

// Puts the platform's top at the fighter's origin: -1.40 + 0.3296 + half of 2.1408 is 0. Change
// one of the three values alone and the feet sink or float.
constexpr nk::Vec2 kPlatformAt{0, -1.40f};
constexpr nk::Vec2 kPlatformSize{6.15f, 2.140777f};
constexpr nk::Vec2 kPlatformOffset{0, 0.3296118f};
constexpr nk::Vec2 kHoldAt{0, -0.65f};  // the end of a forearm

// Launch points of a bow, from its centre: the first straight ahead, the others fanned out.
nk::Vec2 LaunchPoint(int i) {
    if (i == 0) return {0.9f, 0};
    // Points pair up in rings, odd indices above and even ones below: 1 gives (0.86, 0.13), 2
    // gives (0.86, -0.13), 3 gives (0.82, 0.26).
    const int ring = (i + 1) / 2;
    const float sign = i % 2 == 1 ? 1.0f : -1.0f;
    return {0.9f - 0.04f * static_cast<float>(ring), sign * 0.13f * static_cast<float>(ring)};
}

constexpr int kArrowSkins = 32;
constexpr float kArrowGravityScale = 2.5f;

// Called by each builder that adds colliders, so the rules hold whichever is built first in a
// world; repeating it sets the same two pairs again. Body against arrow is left untouched, as hits
// depend on that pair.
void SetUpLayers(nk::World& world) {
    nk::Physics& ph = world.GetPhysics();
    ph.SetLayerCollision(kBodyLayer, kBodyLayer, false);
    ph.SetLayerCollision(kArrowLayer, kArrowLayer, false);
}

}  // namespace

// Exact, case-sensitive search; an unknown name gives null. The pointer leads into a constant
// table, so it stays valid and the caller must not free it.
const ZoneInfo* FindZoneInfo(const std::string& name) {
    for (const ZoneInfo& z : kZones)
        if (name == z.name) return &z;
    return nullptr;
}

// Outfit 3 in blue gives char3_head_blue, char3_torso_blue and char3_limb_blue; the platform
// picture is the same for both teams and all outfits.
BodyLook StickmanLook(int outfitId, bool blue) {
    // Each outfit has its body pieces painted per team; they are drawn untinted.
    const std::string stem = "char" + std::to_string(outfitId);
    const std::string team = blue ? "_blue" : "_red";
    BodyLook look;
    look.head = stem + "_head" + team;
    look.torso = stem + "_torso" + team;
    look.limb = stem + "_limb" + team;
    look.platform = "stick_platform";
    look.tint = nk::kWhite;
    return look;
}

Stickman* BuildStickman(nk::World& world, const OutfitTemplate& outfit, bool blue, nk::Object* parent, float size) {
    SetUpLayers(world);
    nk::Object* root = world.Create("Stickman" + std::to_string(outfit.equipment.ID), parent);
    auto* s = root->Add<Stickman>();
    static_cast<Equipment&>(*s) = outfit.equipment;
    s->healthManaCost = outfit.healthManaCost;
    s->shieldManaCost = outfit.shieldManaCost;
    s->arrowRainManaCost = outfit.arrowRainManaCost;
    s->flashManaCost = outfit.flashManaCost;
    s->pullForce = outfit.pullForce;
    s->streakTimeMax = outfit.streakTimeMax;
    s->teamID = blue ? 0 : 1;
    s->bodySize = size;
    const BodyLook look = StickmanLook(outfit.equipment.ID, blue);

    for (const Piece& p : kPieces) {
        nk::Object* up = p.parent ? root->Find(p.parent) : root;
        nk::Object* o = world.Create(p.name, up);
        o->SetLocalPosition(p.at * size);
        o->layer = kBodyLayer;

        auto* sprite = o->Add<nk::Sprite>();
        sprite->picture = p.kind == Piece::Head ? look.head : p.kind == Piece::Torso ? look.torso : look.limb;
        sprite->size = p.size * size;
        sprite->offset = p.offset * size;
        sprite->sortingOrder = p.order;
        sprite->color = look.tint;

        auto* rb = o->Add<nk::RigidBody>();
        // Kinematic bodies ignore gravity and follow their objects, so the animated joints carry
        // the hit zones along while the fighter stands.
        rb->SetKinematic(true);
        rb->SetMass(p.mass);
        // A fallen body settles instead of swinging its limbs for ever.
        rb->SetAngularDamping(0.8f);
        rb->SetLinearDamping(0.05f);
        auto* col = o->Add<nk::Collider>();
        col->SetSize(p.size * size);
        col->SetOffset(p.offset * size);

        auto* part = o->Add<StickmanPart>();
        // Zone data is matched by piece name. A piece without a row in kZones would still forward
        // hits, at multiplier 1 and not as a head.
        const ZoneInfo* zone = FindZoneInfo(p.name);
        part->partDamageMultiplier = zone ? zone->damage : 1.0f;
        part->partForceMultiplier = zone ? zone->force : 1.0f;
        part->head = zone && zone->head;
        part->s = s;
        part->Rig2D = rb;
        part->Col2D = col;
        part->sprites.emplace_back(sprite);
        s->parts.emplace_back(part);

        // The hips get no hinge, since the root is given no body here to connect to. For the
        // others the parent's body exists, because its row was finished earlier.
        if (up != root) {
            auto* hinge = o->Add<nk::HingeJoint>();
            hinge->Connect(up->Get<nk::RigidBody>());
            hinge->SetAnchor({0, 0});
            hinge->SetLimits(p.lo, p.hi);
            hinge->SetUseLimits(true);
        }
    }

    auto joint = [root](const char* name) { return root->Find(name)->Get<nk::HingeJoint>(); };
    s->RightKnee = joint("RightKnee");
    s->LeftKnee = joint("LeftKnee");
    s->RightHand = joint("RightHand");
    s->LeftHand = joint("LeftHand");
    s->RightLeg = joint("RightLeg");
    s->LeftLeg = joint("LeftLeg");
    s->RightArm = joint("RightArm");
    s->LeftArm = joint("LeftArm");
    s->chest = root->Find("Chest");
    s->spine = root->Find("Spine");

    // The bow sits at the end of the left forearm, pointing along it.
    nk::Object* hold = world.Create("weaponHold", root->Find("LeftHand"));
    hold->SetLocalPosition(kHoldAt * size);
    // A forearm hangs along -y, so a turn of -90 points the hold's +x down the arm. With the arm
    // raised by 90 for aiming, 90 - 90 = 0 and the bow looks straight ahead.
    hold->SetLocalRotation(-90);
    s->weaponHold = hold;
    nk::Object* holder = world.Create("RightHolder", root->Find("RightHand"));
    holder->SetLocalPosition(kHoldAt * size);

    nk::Object* ground = world.Create("Ground", root);
    ground->tag = "Ground";
    ground->SetLocalPosition(kPlatformAt * size);
    auto* gsprite = ground->Add<nk::Sprite>();
    gsprite->picture = look.platform;
    gsprite->size = kPlatformSize * size;
    gsprite->offset = kPlatformOffset * size;
    gsprite->sortingOrder = -20;
    auto* grb = ground->Add<nk::RigidBody>();
    grb->SetKinematic(true);
    auto* gcol = ground->Add<nk::Collider>();
    gcol->SetSize(kPlatformSize * size);
    gcol->SetOffset(kPlatformOffset * size);
    gcol->SetTag("Ground");
    s->groundUnder = grb;

    auto* ai = root->Add<StickmanAI>();
    ai->archer = s;
    auto* anim = root->Add<StickmanAnim>();
    // Handing these over here spares BindBody its own search by name, as it looks only when they
    // are empty.
    anim->Spine = s->spine.get();
    anim->Chest = s->chest.get();
    s->anima = anim;

    // Comes after the eight hinge handles are filled, because the facing decides those joints'
    // limits. Every fresh fighter starts as Left, whatever its team.
    s->SetSide(Player_Side::Left);
    s->OnCreated();
    return s;
}

Bow* BuildBow(nk::World& world, const BowTemplateData& data, nk::Object* parent, float size) {
    SetUpLayers(world);
    const int id = data.equipment.ID;
    nk::Object* root = world.Create("Bow" + std::to_string(id), parent);
    auto* bow = root->Add<Bow>();
    static_cast<Equipment&>(*bow) = data.equipment;
    bow->numArrow = std::max(0, data.numArrow);
    bow->repeatArrow = data.repeatArrow;
    bow->aimRange = data.aimRange;
    bow->bowMaxVelocity = data.bowMaxVelocity;
    bow->size = size;

    auto* sprite = root->Add<nk::Sprite>();
    sprite->picture = "bow" + std::to_string(id) + "_fight";
    sprite->size = nk::Vec2{0.9f, 2.4f} * size;
    sprite->offset = nk::Vec2{0.15f, 0} * size;
    sprite->sortingOrder = 210;
    bow->bowSprite = sprite;
    auto* rb = root->Add<nk::RigidBody>();
    rb->SetKinematic(true);
    rb->SetMass(2);
    bow->body = rb;
    auto* col = root->Add<nk::Collider>();
    col->SetSize(nk::Vec2{0.4f, 2.2f} * size);
    col->SetOffset(nk::Vec2{0.15f, 0} * size);
    col->SetEnabled(false);
    bow->collider = col;

    // The string's points live in a frame turned a quarter, so its y axis runs back along the
    // arrow: the middle point is pulled along y only.
    nk::Object* strings = world.Create("String", root);
    strings->SetLocalPosition(nk::Vec2{-0.05f, 0} * size);
    strings->SetLocalRotation(90);
    nk::Object* start = world.Create("StringStart", strings);
    // After the quarter turn, local (-1.1, 0) lands at (0, -1.1), the lower end, and (1.1, 0) at
    // the upper one. The middle point starts halfway between them, and moving it by +y takes it
    // back, away from the launch points.
    start->SetLocalPosition(nk::Vec2{-1.1f, 0} * size);
    nk::Object* mid = world.Create("StringMid", strings);
    nk::Object* end = world.Create("StringEnd", strings);
    end->SetLocalPosition(nk::Vec2{1.1f, 0} * size);
    bow->stringStartPos = start;
    bow->stringMidPos = mid;
    bow->stringEndPos = end;
    auto* line = strings->Add<nk::LineRenderer>();
    line->worldSpace = true;
    line->startWidth = line->endWidth = 0.04f;
    line->sortingOrder = 209;
    bow->bowString = line;

    // At least three points exist whatever the bow shoots: numArrow 1 gives three, 5 gives five.
    // shootPositions and fakeArrow grow together, so one index serves both.
    const int points = std::max(3, bow->numArrow);
    for (int i = 0; i < points; ++i) {
        const nk::Vec2 at = LaunchPoint(i) * size;
        nk::Object* shoot = world.Create("ShootPosition" + std::to_string(i), root);
        shoot->SetLocalPosition(at);
        bow->shootPositions.emplace_back(shoot);

        nk::Object* fake = world.Create("FakeArrow" + std::to_string(i), root);
        // Sets the arrow's centre back from the launch point. At size 1 the first sits at x 0.35,
        // and half its length of 1.3 brings the tip to 1.0.
        fake->SetLocalPosition({at.x - 0.55f * size, at.y});
        // Tilts the arrow along the line from the bow's centre to its launch point: index 1 gives
        // about 8.6 degrees, index 2 about -8.6. Size cancels out.
        fake->SetLocalRotation(at.AngleDeg());
        fake->layer = kArrowLayer;
        auto* fs = fake->Add<nk::Sprite>();
        fs->picture = "arrow" + std::to_string(id);
        fs->size = nk::Vec2{1.3f, 0.2f} * size;
        fs->sortingOrder = 208;
        auto* frb = fake->Add<nk::RigidBody>();
        frb->SetKinematic(true);
        frb->SetMass(0.2f);
        auto* fcol = fake->Add<nk::Collider>();
        fcol->SetSize(nk::Vec2{1.3f, 0.1f} * size);
        fcol->SetEnabled(false);
        bow->fakeArrow.emplace_back(fake);
    }
    // Captures size by value, because the bow can call this after BuildBow has returned.
    bow->arrowTemplate = [size](nk::World& w) { return BuildArrow(w, size); };
    return bow;
}

Jewel* BuildJewel(nk::World& world, const JewelTemplateData& data, nk::Object* parent) {
    nk::Object* root = world.Create("Jewel" + std::to_string(data.equipment.ID), parent);
    auto* j = root->Add<Jewel>();
    static_cast<Equipment&>(*j) = data.equipment;
    return j;
}

Arrow* BuildArrow(nk::World& world, float size) {
    SetUpLayers(world);
    nk::Object* root = world.Create("Arrow");
    root->layer = kArrowLayer;
    auto* a = root->Add<Arrow>();
    auto* sprite = root->Add<nk::Sprite>();
    sprite->picture = "arrow0";
    sprite->size = nk::Vec2{1.3f, 0.2f} * size;
    a->sprite = sprite;
    auto* rb = root->Add<nk::RigidBody>();
    rb->SetGravityScale(kArrowGravityScale);
    rb->SetMass(0.1f);
    a->body = rb;
    auto* col = root->Add<nk::Collider>();
    col->SetSize(nk::Vec2{1.3f, 0.12f} * size);
    // A trigger reports overlaps without pushing, so an arrow's hit is left to code instead of a
    // physical bounce.
    col->SetTrigger(true);
    a->collider = col;
    auto* src = root->Add<nk::AudioSource>();
    src->playOnAwake = false;
    a->source = src;

    nk::Object* trailObj = world.Create("Trail", root);
    trailObj->SetLocalPosition(nk::Vec2{-0.6f, 0} * size);
    auto* trail = trailObj->Add<nk::TrailRenderer>();
    trail->time = 0.2f;
    trail->startWidth = 0.08f * size;
    a->trail = trail;

    a->skins.reserve(kArrowSkins);
    // Index and number agree, so skins[5] is arrow5, the name the fake arrows of bow 5 use too.
    // Numbers stop at 31.
    for (int i = 0; i < kArrowSkins; ++i) a->skins.push_back("arrow" + std::to_string(i));
    return a;
}

// Uses the bodySize that BuildStickman stored, so the bow fits the fighter that holds it. Without
// jewel data EquipPlayer gets a null jewel.
void ArmStickman(Stickman& s, const BowTemplateData& bow, const JewelTemplateData* jewel) {
    nk::World& world = s.GetWorld();
    Bow* b = BuildBow(world, bow, &s.GetObject(), s.bodySize);
    Jewel* j = jewel ? BuildJewel(world, *jewel, &s.GetObject()) : nullptr;
    s.EquipPlayer(b, j);
}

}  // namespace nockout
