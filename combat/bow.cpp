/*
 * Carries the bow from being handed to a fighter until it is dropped. SetWeapon switches on the
 * slots in use, LineDrag and ShowShootLine follow the pull, and both Shoot overloads end in
 * Volley, which resets the string, hides the resting arrows and launches real ones.
 * ShowFakeArrowAgain brings the resting arrows back, and ThrowIt hands everything to physics.
 * Launch points, resting arrows and drawers are matched by index, and slots from numArrow up stay
 * unused.
 */
#include "combat/bow.h"

#include "combat/arrow.h"
#include "combat/combat_fx.h"
#include "combat/guide_line_drawer.h"
#include "combat/stickman.h"
#include "data/game_utils.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/particles.h"

namespace nockout {

// Reads numArrow as it stands now, so the count must be set before this call. Colliders stay off
// while the bow is held; ThrowIt switches them on.
void Bow::SetWeapon(Stickman* h) {
    for (size_t i = 0; i < shootPositions.size(); ++i) {
        const bool used = static_cast<int>(i) < numArrow;
        if (auto* p = shootPositions[i].get()) p->SetActive(used);
        if (i < fakeArrow.size()) {
            if (auto* f = fakeArrow[i].get()) {
                f->SetActive(used);
                if (auto* c = f->Get<nk::Collider>()) c->SetEnabled(false);
            }
        }
    }
    if (auto* c = collider.get()) c->SetEnabled(false);
    holder = h;

    nk::Color stringColour = nk::kBlack;
    // Only bow 0 changes with the team; other bows keep their sprite and get a black string. A
    // null holder counts as team 0, so blue.
    if (ID == 0) {
        const bool red = h && h->teamID != 0;
        if (auto* s = bowSprite.get()) s->picture = red ? bowRed : bowBlue;
        stringColour = red ? GameUtils::RedTeam : GameUtils::BlueTeam;
    }
    if (auto* line = bowString.get()) {
        line->startColor = stringColour;
        line->endColor = stringColour;
        // Update writes world positions into the line, so it must not be drawn in local space.
        line->worldSpace = true;
    }
}

// Rebuilds the line from its three objects, so LineDrag and ReleaseString only have to move the
// middle one.
void Bow::Update() {
    auto* line = bowString.get();
    if (!line || !stringStartPos || !stringMidPos || !stringEndPos) return;
    line->points = {stringStartPos->Position(), stringMidPos->Position(), stringEndPos->Position()};
}

void Bow::LineDrag(nk::Vec2 position) {
    nk::Object* mid = stringMidPos.get();
    if (!mid) return;
    // The middle of the string moves only across the bow, never along it.
    const nk::Vec2 local = mid->Parent() ? mid->Parent()->InverseTransformPoint(position) : position;
    mid->SetLocalPosition({0, local.y});
}

void Bow::ReleaseString() {
    if (!stringMidPos || !stringStartPos || !stringEndPos) return;
    // Averaging local positions gives the halfway point as long as the three objects share a
    // parent: ends at (0, 1) and (0, -1) put the middle at (0, 0).
    stringMidPos->SetLocalPosition((stringStartPos->LocalPosition() + stringEndPos->LocalPosition()) * 0.5f);
}

void Bow::ShowShootLine(float multiplier) {
    // A short pull keeps whatever the dots showed.
    if (multiplier < 0.3f) return;
    const nk::Vec2 bowPos = GetBowPositionWhenShoot();
    for (size_t i = 0; i < drawer.size() && i < shootPositions.size(); ++i) {
        GuideLineDrawer* d = drawer[i].get();
        nk::Object* p = shootPositions[i].get();
        if (!d || !p) continue;
        const nk::Vec2 start = p->Position();
        // Direction, speed and multiplier are those Volley uses when its reduce is zero.
        d->Draw(start - bowPos, start, bowMaxVelocity, multiplier, aimRange);
    }
}

std::vector<nk::Vec2> Bow::GetCurrenShootPositions() const {
    std::vector<nk::Vec2> out;
    out.reserve(shootPositions.size());
    // A lost launch point yields the bow's own position rather than being skipped, so later
    // entries keep their index.
    for (auto& p : shootPositions) out.push_back(p ? p->Position() : GetBowPositionWhenShoot());
    return out;
}

nk::Vec2 Bow::GetBowPositionWhenShoot() const { return GetObject().Position(); }

Arrow* Bow::MakeArrow(nk::Vec2 at) {
    if (!arrowTemplate) return nullptr;
    Arrow* a = arrowTemplate(GetWorld());
    if (!a) return nullptr;
    a->GetObject().SetPosition(at);
    a->GetObject().SetRotation(0);
    a->SetArrowSkin(ID);
    return a;
}

// The points and bowPos must come from the same moment, since their difference is the aim. With
// numArrow 3 but two points, two arrows fly and the third slot only hides its resting arrow.
void Bow::Volley(float multiplier, nk::Color colour, nk::Vec2 reduce, const std::vector<nk::Vec2>& spos,
                 nk::Vec2 bowPos) {
    ReleaseString();
    lastVolley.clear();
    Stickman* h = holder.get();
    for (int i = 0; i < numArrow; ++i) {
        const auto idx = static_cast<size_t>(i);
        if (idx < fakeArrow.size())
            if (auto* f = fakeArrow[idx].get()) f->SetActive(false);
        if (idx >= spos.size()) continue;
        Arrow* a = MakeArrow(spos[idx]);
        if (a) {
            // The lowering of a repeat volley is a length of the bow, like its launch points.
            const nk::Vec2 dir = (spos[idx] - bowPos) - reduce * size;
            // With a point at (3, 1), the bow at (2, 1), reduce (0, 0.1) and size 2, the direction
            // is (1, 0) - (0, 0.2) = (1, -0.2). Without a holder the arrow carries no damage.
            a->Shoot(spos[idx], dir, bowMaxVelocity, multiplier, h ? h->PlayerDamage : 0.0f, colour, h);
            lastVolley.emplace_back(a);
        }
        if (idx < drawer.size())
            if (auto* d = drawer[idx].get()) d->Hide();
    }
    // With --verbose: when each side shoots (the browser tests match two fingers' shots by frame).
    nk::log_debug("bow: team " + std::to_string(h ? h->teamID : -1) + " looses " + std::to_string(lastVolley.size()) +
                  " arrow(s) at frame " + std::to_string(GetWorld().Time().frameCount));
}

void Bow::Shoot(float multiplier, nk::Color colour, nk::Vec2 reduce) {
    Volley(multiplier, colour, reduce, GetCurrenShootPositions(), GetBowPositionWhenShoot());
}

void Bow::Shoot(float multiplier, nk::Color colour, nk::Vec2 reduce, const std::vector<nk::Vec2>& spos,
                nk::Vec2 bowPos) {
    Volley(multiplier, colour, reduce, spos, bowPos);
}

// Goes around Volley: the string, the resting arrows and lastVolley stay as they are, and the
// vector is used without reduce or size.
Arrow* Bow::ShootArrowFromPosition(nk::Vec2 shootPos, nk::Vec2 shootVector, nk::Color colour) {
    Arrow* a = MakeArrow(shootPos);
    if (!a) return nullptr;
    // Set before Shoot, so the mark is already there when the launch runs.
    a->fromSkill = true;
    Stickman* h = holder.get();
    a->Shoot(shootPos, shootVector, bowMaxVelocity, 1.0f, h ? h->PlayerDamage : 0.0f, colour, h);
    return a;
}

void Bow::ShowFakeArrowAgain() {
    for (size_t i = 0; i < fakeArrow.size(); ++i)
        if (auto* f = fakeArrow[i].get(); f && static_cast<int>(i) < numArrow) f->SetActive(true);
}

void Bow::ThrowIt() {
    ReleaseString();
    if (auto* c = collider.get()) c->SetEnabled(true);
    if (auto* b = body.get()) b->SetKinematic(false);
    // Following would keep copying the target's position over the motion physics now gives the
    // bow.
    fx::SetFollowing(GetObject(), false);
    for (auto& f : fakeArrow) {
        if (!f) continue;
        if (auto* c = f->Get<nk::Collider>()) c->SetEnabled(true);
        if (auto* b = f->Get<nk::RigidBody>()) b->SetKinematic(false);
    }
    for (auto& d : drawer)
        if (d) d->Hide();
}

void Bow::FixString() {
    if (auto* line = bowString.get()) {
        line->sortingLayer = "UpOfUp";
        line->GetObject().layer = 10;
        line->startWidth = 0.010000001f;
        line->endWidth = 0.010000001f;
    }
    for (auto* ps : GetObject().GetAllInChildren<nk::ParticleSystem>()) {
        ps->sortingLayer = "UpOfUp";
        // Added to the present order, so a second call raises it by another 101, while the other
        // settings here are absolute.
        ps->sortingOrder += 101;
        ps->GetObject().layer = 10;
    }
}

}  // namespace nockout
