/*
 * Runs a fighter through a match: setup, equipment totals, aiming and shooting, skills, damage and
 * death. OnCreated prepares the body and platform, and EquipPlayer fills the health and mana that
 * the rest of the code spends. Arrow hits come in through OnHit and the hit rule; burn, poison and
 * reflected damage come in through TakeDamageFromOtherResources, and both paths end in Die. Timed
 * actions run as routines and block others through shifting, isFreeze, shootingarrow and raining.
 * Weapon, joints and platform sit behind handles that can be empty, so they are tested before use.
 */
#include "combat/stickman.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/arrow.h"
#include "combat/bow.h"
#include "combat/combat_fx.h"
#include "combat/combat_hooks.h"
#include "combat/damage_over_time.h"
#include "combat/feedback/follow_transform.h"
#include "combat/hit_rule.h"
#include "combat/jewel.h"
#include "combat/scene_needs.h"
#include "combat/stickman_ai.h"
#include "combat/stickman_anim.h"
#include "combat/stickman_part.h"
#include "data/game_data.h"
#include "data/game_utils.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/components.h"
#include "platform/render/particles.h"

namespace nockout {

namespace {

using Type = Equipment_Effect_Type;


// An effect that follows a part of a fighter is drawn at the fighter's size, as the parts are.
nk::Object* EffectOn(const Stickman& fighter, const std::string& name, nk::Object* parent, nk::Vec2 position) {
    nk::Object* o = fx::ParticleFollow(fighter.GetWorld(), name, parent, position, false);
    if (o && parent) o->SetLocalScale({fighter.bodySize, fighter.bodySize});
    return o;
}

// A maximum of 0 gives 0, not the NaN or infinity that the health and mana listeners would
// otherwise receive.
float Ratio(float value, float max) { return max != 0 ? value / max : 0.0f; }

std::string Whole(float v) { return std::to_string(nk::RoundToInt(v)); }

// Zero counts as positive, so the result is 1 or -1 and can be used as a direction.
float SignOf(float v) { return v >= 0 ? 1.0f : -1.0f; }

}  // namespace

// --- Properties ---

nk::Vec2 Stickman::groundPos() const {
    // Without a platform the fighter's own position serves, so ground effects still have a place
    // to appear.
    if (nk::RigidBody* g = groundUnder.get()) return g->GetObject().Position();
    return GetObject().Position();
}

nk::Object* Stickman::GroundTF() const {
    nk::RigidBody* g = groundUnder.get();
    return g ? &g->GetObject() : nullptr;
}

int Stickman::HoldingWeaponID() const {
    Bow* b = holdingWeapon.get();
    return b ? b->ID : 0;
}

// Facing is stored in the sign of the local x scale, which SetSide writes; there is no separate
// field to keep in step.
float Stickman::Side() const { return GetObject().LocalScale().x < 0 ? -1.0f : 1.0f; }

nk::Object* Stickman::RightHolder() const {
    nk::HingeJoint* hand = RightHand.get();
    if (!hand) return nullptr;
    return hand->GetObject().Find("RightHolder");
}

bool Stickman::IsComputer() const {
    auto* ai = GetObject().Get<StickmanAI>();
    // A disabled AI does not count, so the computer's 0.7 damage handicap goes on and off with the
    // component.
    return ai && ai->Enabled();
}

bool Stickman::HasEffect(Type type) const {
    for (auto& e : playerEquipmentEffects)
        if (e.eType == type) return true;
    return false;
}

// --- Creation ---

void Stickman::OnCreated() {
    nk::Object& self = GetObject();
    // The parts stay kinematic while the fighter lives, so gravity does not pull the figure down;
    // Die makes them dynamic.
    for (auto& p : parts)
        if (p && p->Rig2D) p->Rig2D->SetKinematic(true);

    // The platform moves with the fighter but never turns or falls with the body.
    if (nk::Object* platform = GroundTF()) {
        // The anchor is a child and so keeps its offset as the fighter moves. The platform itself
        // is detached and copies the anchor's position but not its rotation.
        nk::Object* anchor = GetWorld().Create("GroundAnchor", &self);
        // A platform that is a direct child already has the right local position; any other has
        // its world position converted into the fighter's space.
        anchor->SetLocalPosition(platform->Parent() == &self ? platform->LocalPosition()
                                                             : self.InverseTransformPoint(platform->Position()));
        anchor_ = anchor;
        // Detached only after the anchor is placed, because the local position read above is
        // relative to the fighter.
        platform->SetParent(nullptr, true);
        fx::Follow(*platform, anchor, true, false);
        platform->layer = 0;
        if (auto* col = platform->Get<nk::Collider>()) {
            // Sizes are in the figure's own units: a bodySize of 2 gives a platform 12.3 wide.
            col->SetSize(nk::Vec2{6.15f, 2.140777f} * bodySize);
            col->SetOffset(nk::Vec2{0, 0.3296118f} * bodySize);
        }
    }

    // Arms are not hit zones while the fighter lives.
    for (auto* j : {RightArm.get(), RightHand.get(), LeftArm.get(), LeftHand.get()})
        if (j)
            for (auto* c : j->GetObject().GetAllInChildren<nk::Collider>()) c->SetEnabled(false);

    auto* src = self.Add<nk::AudioSource>();
    src->playOnAwake = false;
    src->volume = 0.5f;
    aSourcePlayer = src;

    // The bow arm is drawn in front of the body.
    if (nk::HingeJoint* arm = RightArm.get())
        for (auto* s : arm->GetObject().GetAllInChildren<nk::Sprite>()) s->sortingOrder += 200;

    // If several parts are flagged as head, the last one is kept.
    for (auto& p : parts)
        if (p && p->head) head_ = &p->GetObject();
}

void Stickman::OnDestroy() {
    // The platform lives outside the fighter's tree; it goes with the fighter at the latest.
    if (nk::Object* platform = GroundTF()) platform->Destroy();
}

// --- Equipment and facing ---

void Stickman::SetWeapon(Bow* b) {
    // Null is accepted and leaves the fighter unarmed.
    holdingWeapon = b;
    if (!b) return;
    fx::Follow(b->GetObject(), weaponHold.get(), true, true);
    b->SetWeapon(this);
}

void Stickman::SetJewel(Jewel* j) { usingJewel = j; }

// Adds up the base, fighter, bow and jewel values and fills health and mana to the new maximum, so
// a call during a fight also restores the fighter. The skill prices are rewritten in place, so a
// further call applies the reduction to prices that are already reduced.
void Stickman::EquipPlayer(Bow* b, Jewel* j) {
    SetWeapon(b);
    SetJewel(j);
    static const std::vector<Equipment_Effect> none;
    // The merged list is what the combat code reads from here on; a missing bow or jewel
    // contributes an empty list.
    playerEquipmentEffects =
        GameUtils::SumarizeEquipmentEffect(eEffects, b ? b->eEffects : none, j ? j->eEffects : none);

    // The base health and mana by level come from the game tables.
    const GameData* tables = GameData::instance;
    if (!tables) WarnSceneLacks(GetWorld(), "GameData", "fighters get no base health or mana");
    const float health = (tables ? tables->GetPlayerHealth(Level) : 0.0f) + Health() + (b ? b->Health() : 0.0f) +
                         (j ? j->Health() : 0.0f);
    PlayerCurrentHealth = PlayerMaxHealth = health;
    const float mana = (tables ? tables->GetPlayerMana(PlayerLevel) : 0.0f) + Mana() + (b ? b->Mana() : 0.0f) +
                       (j ? j->Mana() : 0.0f);
    PlayerCurrentMana = PlayerMaxMana = mana;
    PlayerDamage = Damage() + (b ? b->Damage() : 0.0f) + (j ? j->Damage() : 0.0f);

    // The amount is the share of the price that is kept; only the first entry counts.
    for (auto& e : playerEquipmentEffects) {
        if (e.eType != Type::Mana_Cost_Reduce) continue;
        const int a = e.Effect_Amount;
        // With an amount of 80 a price of 50 becomes 40.
        for (int* price : {&healthManaCost, &shieldManaCost, &arrowRainManaCost, &flashManaCost})
            *price = nk::RoundToInt(static_cast<float>(*price * a) * 0.01f);
        break;
    }
}

void Stickman::SetJointLimits(nk::HingeJoint* j, float lo, float hi) {
    if (!j) return;
    j->SetUseLimits(true);
    j->SetLimits(lo, hi);
}

// Turns the fighter by mirroring its x scale; taking the absolute value first makes repeated calls
// for one side harmless. Mirroring reverses the sense of the joint angles, so each range is
// swapped for its negative: a knee limited to 0..90 on the left side gets -90..0 on the right. A
// limit changed in one branch needs its mirror in the other.
void Stickman::SetSide(Player_Side side) {
    nk::Object& self = GetObject();
    const nk::Vec2 s = self.LocalScale();
    const bool right = side == Player_Side::Right;
    self.SetLocalScale({right ? -std::fabs(s.x) : std::fabs(s.x), s.y});
    if (!right) {
        SetJointLimits(RightLeg.get(), 0, 90);
        SetJointLimits(LeftLeg.get(), -90, 0);
        SetJointLimits(RightKnee.get(), 0, 90);
        SetJointLimits(LeftKnee.get(), 0, 90);
        SetJointLimits(RightHand.get(), -60, 0);
        SetJointLimits(LeftHand.get(), -60, 0);
    } else {
        SetJointLimits(RightLeg.get(), -90, 0);
        SetJointLimits(LeftLeg.get(), 0, 90);
        SetJointLimits(RightKnee.get(), -90, 0);
        SetJointLimits(LeftKnee.get(), -90, 0);
        SetJointLimits(RightHand.get(), 0, 60);
        SetJointLimits(LeftHand.get(), 0, 60);
    }
}

// --- Every physics step ---

void Stickman::FixedUpdate() {
    // After death nothing regenerates, and the streak timer stands still.
    if (!IsAlive()) return;
    const float step = GetWorld().Time().fixedDeltaTime;
    time += step;
    // Die refills this timer on each kill, so the streak ends only after streakTimeMax seconds
    // without another one.
    if (streakTimeLeft > 0) {
        streakTimeLeft -= step;
        if (streakTimeLeft <= 0) currentStreakKills = 0;
    }
    // Amounts are percent of the maximum per second: 2 with a maximum of 150 and a step of 0.02 s
    // restores 0.06 per step. Several entries of one kind add up.
    for (auto& e : playerEquipmentEffects) {
        const float a = static_cast<float>(e.Effect_Amount);
        // The test against the maximum also keeps a full fighter from notifying the health
        // listeners every step.
        if (e.eType == Type::Life_Regen && PlayerCurrentHealth < PlayerMaxHealth)
            RegenerateHealth(step * PlayerMaxHealth * a * 0.01f, false);
        else if (e.eType == Type::Mana_Regen && PlayerCurrentMana < PlayerMaxMana)
            RestoreMana(step * PlayerMaxMana * a * 0.01f, false);
    }
}

// --- Restoring ---

void Stickman::RegenerateHealth(float amount, bool showEffect) {
    // Health may be below zero here when OnHit tries a revive; the amount is added to that
    // negative value before clamping.
    PlayerCurrentHealth = std::clamp(PlayerCurrentHealth + amount, 0.0f, PlayerMaxHealth);
    if (showEffect) {
        fx::Particle(GetWorld(), "Heal", groundPos(), 3.0f);
        PlaySound(Clip::Restore);
    }
    // Sent for silent restores as well, so the displays follow regeneration and life steal.
    OnHealthChange(Ratio(PlayerCurrentHealth, PlayerMaxHealth));
}

void Stickman::RestoreMana(float amount, bool showEffect) {
    PlayerCurrentMana = std::clamp(PlayerCurrentMana + amount, 0.0f, PlayerMaxMana);
    if (showEffect) {
        fx::Particle(GetWorld(), "Mana", groundPos(), 3.0f);
        PlaySound(Clip::Restore);
    }
    OnManaChange(Ratio(PlayerCurrentMana, PlayerMaxMana));
}

// --- Effect hooks ---

namespace {

// The rule's rolls, from the game's random stream.
class GameDice final : public HitDice {
public:
    bool Roll(float chance) override { return GameUtils::CanTriggerThis(chance); }
};

// The rule's steps applied to the two fighters as they come, with their words over the hit.
class FighterHitSteps final : public HitSteps {
public:
    // The attacker may be null: the rule calls the steps that use it only when hasAttacker is set,
    // and HitOf sets that from the same pointer.
    FighterHitSteps(Stickman* attacker, Stickman& target, nk::Vec2 pos) : attacker_(attacker), target_(target), pos_(pos) {}
    // The target runs its own freeze, so the thaw comes even if the attacker is gone.
    void Freeze() override { target_.StartRoutine(target_.Freeze()); }
    void Burn(float perTick) override { attacker_->Burn(&target_, perTick); }
    void Poison(float perTick) override { attacker_->Poison(&target_, perTick); }
    void LifeSteal(float amount) override { attacker_->RegenerateHealth(amount, false); }
    void ManaSteal(float amount) override { attacker_->RestoreMana(amount, false); }
    void Word(const char* word) override {
        const std::string w = word;
        const nk::Color c = w == "Critical" ? nk::kRed : w == "Lethal" ? nk::kBlack : nk::kWhite;
        fx::Text(target_.GetWorld(), w, c, pos_);
    }
    // Type 0 meets no resistance. This path does not run the hit rule again, so two fighters with
    // reflecting armour cannot bounce one hit back and forth.
    void Reflect(float damage) override { attacker_->TakeDamageFromOtherResources(damage, &target_, 0); }

private:
    Stickman* attacker_;
    Stickman& target_;
    nk::Vec2 pos_;
};

// The rule's view of a hit by `attacker` (may be null) on `taker`, whose part of `victim` was struck.
HitInput HitOf(float damage, const Stickman* attacker, const Stickman& victim, const Stickman& taker) {
    HitInput in;
    in.damage = damage;
    in.hasAttacker = attacker != nullptr;
    if (attacker) {
        in.attackerEffects = attacker->playerEquipmentEffects;
        in.attackerAlive = attacker->IsAlive();
        in.attackerIsComputer = attacker->IsComputer();
    }
    in.victimMaxHealth = victim.PlayerMaxHealth;
    in.victimImmuneLethal = victim.IsImmunueLethal();
    in.takerEffects = taker.playerEquipmentEffects;
    return in;
}

}  // namespace

// Runs only the first stage of the rule: freeze, burn and poison. The damage given is the base for
// the burn and poison shares; no health is taken here.
void Stickman::AdditionalEffectOnHit(Stickman* target, float damage) {
    if (!target) return;
    GameDice dice;
    FighterHitSteps steps(this, *target, target->GetObject().Position());
    ApplyAttackerEffects(HitOf(damage, this, *target, *target), dice, steps);
}

float Stickman::DamageModifierOnHit(float damage, Stickman* victim, nk::Vec2 pos) {
    // Without a victim the fighter itself stands in, so the rule and its steps still have a valid
    // fighter to refer to.
    Stickman& v = victim ? *victim : *this;
    HitInput in = HitOf(damage, this, v, v);
    if (!victim) in.victimImmuneLethal = true;  // no victim: no lethal blow
    GameDice dice;
    FighterHitSteps steps(this, v, pos);
    return ModifyDamageOnHit(in, damage, dice, steps);
}

// Runs only the defensive stage. A null attacker is allowed and means nothing is reflected, while
// reduction and dodge still apply.
float Stickman::DamageModifierOnTake(float damage, Stickman* attacker, nk::Vec2 pos) {
    GameDice dice;
    FighterHitSteps steps(attacker, *this, pos);
    return ModifyDamageOnTake(HitOf(damage, attacker, *this, *this), damage, dice, steps);
}

bool Stickman::IsImmunueLethal() const { return HasEffect(Type::Immunue_Lethal); }

float Stickman::GetBonusGoldAmount() const {
    // The first entry decides: an amount of 25 returns 1.25, and no entry returns 1.
    for (auto& e : playerEquipmentEffects)
        if (e.eType == Type::Bonus_Gold) return 1 + static_cast<float>(e.Effect_Amount) * 0.01f;
    return 1;
}

void Stickman::Burn(Stickman* target, float damage) {
    if (!target) return;
    nk::Object* effect = EffectOn(*target, "Fire_Burn", target->GroundTF(), target->groundPos());
    // The damage over time lives on the effect object, so without one there is no burn at all.
    if (!effect) return;
    auto* dot = effect->Get<DamageOverTime>();
    // The template may already carry this behaviour; a second one is added only when it is absent,
    // so a burn does not tick twice.
    if (!dot) dot = effect->Add<DamageOverTime>();
    dot->Set(this, target, damage, 1, 4);
}

void Stickman::Poison(Stickman* target, float damage) {
    if (!target) return;
    nk::Object* effect =
        EffectOn(*target, "Poison_Toxic", target->GroundTF(), target->groundPos());
    if (!effect) return;
    auto* dot = effect->Get<DamageOverTime>();
    if (!dot) dot = effect->Add<DamageOverTime>();
    // Poison passes 2 here and Burn passes 1, the same numbers TakeDamageFromOtherResources uses
    // for poison and fire.
    dot->Set(this, target, damage, 2, 4);
}

// Arrows in flight and running burns or poisons hold a handle to the fighter they credit. Pointing
// them at the successor lets their later damage and kills count for it when this fighter goes
// away.
void Stickman::HandOverTo(Stickman& successor) {
    nk::World& w = GetWorld();
    for (Arrow* a : w.FindObjectsOfType<Arrow>(true))
        if (a->shooter.get() == this) a->shooter = &successor;
    for (DamageOverTime* d : w.FindObjectsOfType<DamageOverTime>(true))
        if (d->attacker.get() == this) d->attacker = &successor;
}

nk::Routine Stickman::Freeze() {
    // Checked before anything is shown, so an immune fighter gets neither the effect nor the flag.
    if (HasEffect(Type::Cant_Be_Frozen)) co_return;
    EffectOn(*this, "Freeze", GroundTF(), groundPos());
    isFreeze = true;
    // Matches the 3 s lifetime of the Freeze template; until then Aim and Attack refuse.
    co_await nk::wait(3.0);
    isFreeze = false;
}

// --- Damage ---

void Stickman::OnHit(StickmanPart* part, float damage, float damageMultipiler, float forceMultiplier,
                     nk::Vec2 direction, bool head, Stickman* attacker, bool fromSkill) {
    // Refusing hits on a fallen fighter keeps its death from being handled twice, and a fighter in
    // a phase shift cannot be struck.
    if (!IsAlive() || shifting) return;
    nk::World& world = GetWorld();
    const nk::Vec2 pos = part ? part->GetObject().Position() : GetObject().Position();
    // The owner of the struck part decides a lethal blow; without a part or an owner it is this
    // fighter.
    Stickman* partOwner = part && part->MainStick() ? part->MainStick() : this;

    // The rule first, its steps shown as they come; then the health, the number and the death.
    HitInput in = HitOf(damage, attacker, *partOwner, *this);
    in.zoneMultiplier = damageMultipiler;
    in.fromSkill = fromSkill;
    GameDice dice;
    FighterHitSteps steps(attacker, *this, pos);
    // The steps act during this call: life steal, a burn or reflected damage may already have
    // changed the attacker, or even felled it, before this fighter loses health.
    const HitOutcome outcome = ResolveHit(in, dice, steps);
    const float d = outcome.damage;
    const DamageSource source = outcome.source;

    // The attacker's total counts the full damage, while the report is capped at the health left:
    // 80 against 30 health adds 80 to the total and reports 30.
    if (attacker) attacker->damage_dealt += d;
    if (const auto& report = FightOf(world).onDamage) report(attacker, this, source, std::clamp(d, 0.0f, PlayerCurrentHealth));
    // Left unclamped, because how far health falls below zero decides the revive below.
    PlayerCurrentHealth -= d;
    // Damage that rounds to 0 shows no number, so a dodged hit shows only its word.
    if (nk::RoundToInt(d) > 0) fx::Text(world, Whole(d), head ? nk::kRed : nk::kWhite, pos);
    OnHealthChange(Ratio(PlayerCurrentHealth, PlayerMaxHealth));

    // One revive per match; an overkill of a full bar or more still kills.
    if (PlayerCurrentHealth <= 0) {
        for (auto& e : playerEquipmentEffects) {
            // The flag is set on the first revive, so a second Immortal entry in the same loop is
            // skipped too.
            if (e.eType != Type::Immortal || triggerRevive) continue;
            triggerRevive = true;
            // Added to the negative health: with a maximum of 100, -30 comes back at 70, while
            // -100 only reaches 0 and the fighter still dies.
            RegenerateHealth(PlayerMaxHealth, true);
            RestoreMana(PlayerMaxMana, true);
            EffectOn(*this, "Respawn", GroundTF(), groundPos());
        }
    }

    // Reached by a survivor and by a revived fighter alike; everything below is for a death.
    if (PlayerCurrentHealth > 0) {
        if (auto* a = anima.get()) a->HitAnim();
        return;
    }

    if (attacker) {
        if (head) attacker->headshots += 1;
        if (fromSkill) attacker->skill_kill += 1;
    }
    // Die comes first because it makes the parts dynamic; an impulse on a kinematic body would not
    // move it. The listeners are told once the body has been released.
    Die(attacker);
    KnockBack(part, direction, forceMultiplier, attacker);
    OnDie(this, attacker, head);
    PlaySound(Clip::Death);
}

// Takes damage that struck no particular part: type 1 is fire, 2 is poison, and 0 is reflected
// damage. It skips the hit rule, so there is no dodge or zone multiplier, and a death here has no
// knockback. A phase shift does not stop it, so a running burn goes on through one.
void Stickman::TakeDamageFromOtherResources(float damage, Stickman* attacker, int type) {
    if (!IsAlive()) return;
    nk::World& world = GetWorld();
    const nk::Vec2 at = chest ? chest->Position() : GetObject().Position();
    int n = nk::RoundToInt(damage);
    if (type == 2) {
        // Several entries multiply: two of 50 leave a quarter of the damage.
        for (auto& e : playerEquipmentEffects)
            if (e.eType == Type::Resist_Poison) damage *= 1 - static_cast<float>(e.Effect_Amount) * 0.01f;
        // The number shows the poison before resistance.
        if (n > 0) fx::Text(world, std::to_string(n), nk::kGreen, at);
    } else if (type == 1) {
        for (auto& e : playerEquipmentEffects)
            if (e.eType == Type::Resist_Fire) damage *= 1 - static_cast<float>(e.Effect_Amount) * 0.01f;
        // Rounded again after resistance, so a burn of 20 against a resistance of 50 shows 10.
        n = nk::RoundToInt(damage);
        if (n > 0) fx::Text(world, std::to_string(n), fx::kFireColor, at);
    } else if (type == 0) {
        if (n > 0) fx::Text(world, std::to_string(n), nk::kWhite, at);
    }
    if (attacker && attacker->IsComputer()) damage *= 0.7f;
    if (attacker) attacker->damage_dealt += damage;
    if (const auto& report = FightOf(world).onDamage)
        report(attacker, this, type == 1 ? DamageSource::Burn : type == 2 ? DamageSource::Poison : DamageSource::Reflect,
                              std::clamp(damage, 0.0f, PlayerCurrentHealth));
    PlayerCurrentHealth -= damage;
    OnHealthChange(Ratio(PlayerCurrentHealth, PlayerMaxHealth));
    if (PlayerCurrentHealth > 0) return;
    Die(attacker);
    OnDie(this, attacker, false);
    PlaySound(Clip::Death);
}

// Expects health to be used up already and does not call OnDie; both callers do that afterwards.
// It credits the attacker, stops the animation, turns the figure into a ragdoll and lets go of the
// bow.
void Stickman::Die(Stickman* attacker) {
    if (nk::Object* platform = GroundTF()) platform->Destroy(2.5f);
    if (attacker) {
        attacker->currentStreakKills += 1;
        attacker->kills += 1;
        attacker->streakTimeLeft = streakTimeMax;
        // From the second kill inside the time window each further one counts: three quick kills
        // add 2.
        if (attacker->currentStreakKills >= 2) attacker->streaks += 1;
    }
    // Stopped before the parts become dynamic, so that no animation goes on posing a body that
    // physics now moves.
    if (auto* a = anima.get()) a->StopAllAnimators();
    // Undoes the setup of OnCreated: the bodies fall and the colliders come on, those of the arm
    // parts included.
    for (auto& p : parts) {
        if (!p) continue;
        if (auto* rb = p->Rig2D.get()) rb->SetKinematic(false);
        if (auto* c = p->Col2D.get()) c->SetEnabled(true);
    }
    if (Bow* b = holdingWeapon.get()) b->ThrowIt();
    if (auto* a = anima.get()) a->SetEnabled(false);
}

// Pushes only the struck part, and the joints carry the rest of the body along. Without a part
// there is nothing to push.
void Stickman::KnockBack(StickmanPart* part, nk::Vec2 direction, float forceMultiplier, Stickman* attacker) {
    if (!part) return;
    nk::World& world = GetWorld();
    nk::RigidBody* rb = part->Rig2D.get();
    nk::Vec2 impulse;
    if (part->head) {
        nk::Object& headObj = part->GetObject();
        nk::HingeJoint* neck = headObj.Get<nk::HingeJoint>();
        if (nk::rng().Range(0.0f, 100.0f) < 30.0f) {
            // The blood follows the body the neck was joined to, not the flying head. That body is
            // read before the joint breaks, as the joint is what names it.
            nk::Object* body = neck && neck->ConnectedBody() ? &neck->ConnectedBody()->GetObject() : nullptr;
            EffectOn(*this, "Tear_Blood", body, headObj.Position());
            if (neck) neck->Break();
            impulse = direction * pullForce * forceMultiplier * 0.3f;
        } else {
            // Only the horizontal share is kept, so a steep shot pushes less: a direction of (0.6,
            // -0.8) leaves 0.6 of the force.
            impulse = nk::Vec2{direction.Normalized().x, 0} * pullForce * forceMultiplier;
        }
        if (attacker) {
            if (const auto& shake = FightOf(world).shakeCamera)
                shake(attacker->GetObject().Position() - GetObject().Position());
            else
                WarnSceneLacks(world, "camera shake (the battle backdrop)", "a killing headshot does not jolt the view");
        }
        // 2.5 of the figure's own units above the head: half a figure's height.
        fx::Particle(world, "Headshot", headObj.Position() + nk::Vec2{0, 2.5f * bodySize}, 5.0f);
    } else {
        impulse = direction.Normalized() * pullForce * forceMultiplier * nk::rng().Range(1.5f, 2.0f);
    }
    if (rb) rb->AddImpulse(impulse);
}

// --- Shooting ---

void Stickman::Aim(nk::Vec2 direction, float force) {
    if (!IsAlive() || shifting || isFreeze || shootingarrow) return;
    // An aim straight up or down has x = 0 and counts as Right.
    SetSide(direction.x > 0 ? Player_Side::Left : Player_Side::Right);
    if (auto* a = anima.get()) a->PlayAim(direction, force);
    if (Bow* b = holdingWeapon.get()) {
        // The pose changed just now; the bow would catch up with the hand only at the next
        // physics step. Bring it there first, so the dots start where this arrow will leave.
        if (auto* follow = b->GetObject().Get<FollowTransform>()) follow->Follow();
        b->ShowShootLine(force);
        if (nk::Object* hold = RightHolder()) b->LineDrag(hold->Position());
    }
    // Aim may be called again and again during one drag; the flag limits the draw sound to the
    // first call, and Attack clears it.
    if (!aimingYa) PlaySound(Clip::Draw);
    aimingYa = true;
}

// The variant by angle leaves the facing as it is and ignores the force. The draw starts at 0 and
// is carried on over the next frames by AISlowlyAim.
void Stickman::Aim(float euler, float /*force*/) {
    if (!IsAlive() || shifting || isFreeze || shootingarrow) return;
    if (auto* a = anima.get()) a->PlayAim(euler, true, 0.0f);
    if (!aimingYa) PlaySound(Clip::Draw);
    aimingYa = true;
    StartRoutine(AISlowlyAim());
}

// Pulls the string back over eight frames, from 0 to 7/8 of the draw. If the fighter dies on the
// way, the remaining passes do nothing.
nk::Routine Stickman::AISlowlyAim() {
    for (int i = 0; i < 8; ++i) {
        if (!IsAlive()) continue;
        if (auto* a = anima.get()) a->PlayDrawAnimation(static_cast<float>(i) / 8.0f);
        co_await nk::next_frame();
        // Fetched again after the wait, as the bow may be gone by then; the hand is read here so
        // that the string follows this frame's pose.
        Bow* b = holdingWeapon.get();
        nk::Object* hold = RightHolder();
        if (b && hold) b->LineDrag(hold->Position());
    }
}

void Stickman::Attack(float multiplier) {
    if (!IsAlive() || shifting || isFreeze || shootingarrow) return;
    // Lets the next Aim play the draw sound again.
    aimingYa = false;
    StartRoutine(PlayerShootArrow(multiplier));
}

nk::Routine Stickman::PlayerShootArrow(float multiplier) {
    shootingarrow = true;
    Bow* bow = holdingWeapon.get();
    if (!bow) {
        shootingarrow = false;
        co_return;
    }
    // Saved before the first arrow leaves, so the repeated arrows use the same places even if the
    // hand has moved by then.
    const std::vector<nk::Vec2> spos = bow->GetCurrenShootPositions();
    const nk::Vec2 bowPos = bow->GetBowPositionWhenShoot();
    arrows += 1;
    const nk::Color colour = teamID == 0 ? GameUtils::BlueTeam : GameUtils::RedTeam;
    bow->Shoot(multiplier, colour, {0, 0});
    // The idle callback and the repeats run later, when the bow may have been destroyed; the
    // handle lets them notice.
    nk::Handle<Bow> held(bow);
    if (auto* a = anima.get()) {
        a->PlayIdleAnim([held] {
            if (Bow* b = held.get()) b->ShowFakeArrowAgain();
        });
    } else {
        // Without an animator no callback would come, so the arrow on the string is shown again at
        // once.
        bow->ShowFakeArrowAgain();
    }
    // Cleared before the repeats, so the fighter can aim again while they are still leaving.
    shootingarrow = false;
    const int repeat = bow->repeatArrow;
    // A repeatArrow of 3 adds shots about 0.1 and 0.2 s after the first, with offsets of 0.12 and
    // 0.24; a value of 1 or less adds none.
    for (int i = 1; i < repeat; ++i) {
        co_await nk::wait(0.1);
        Bow* b = held.get();
        if (!b) co_return;
        arrows += 1;
        b->Shoot(multiplier, colour, {0, 0.12f * static_cast<float>(i)}, spos, bowPos);
    }
}

// --- Skills ---

bool Stickman::Pay(int price) {
    // All or nothing: with too little mana the price is refused and nothing is taken, while
    // exactly enough passes. The callers announce the change through OnManaChange.
    if (PlayerCurrentMana < static_cast<float>(price)) return false;
    PlayerCurrentMana -= static_cast<float>(price);
    return true;
}

void Stickman::HealUp() {
    // Healing a body that already fell would raise it with its ragdoll limp: refused, and free.
    if (!IsAlive()) return;
    if (!Pay(healthManaCost)) return;
    RegenerateHealth(PlayerMaxHealth, true);
    OnManaChange(Ratio(PlayerCurrentMana, PlayerMaxMana));
    skill_use += 1;
}

void Stickman::ShieldUp() {
    if (!Pay(shieldManaCost)) return;
    // Hangs beside the spine, under its parent, when there is one; otherwise directly under the
    // fighter.
    nk::Object* holderObj = spine && spine->Parent() ? spine->Parent() : &GetObject();
    nk::Object* shield = EffectOn(*this, "Shield", holderObj, holderObj->Position());
    if (shield) {
        // The shield stops arrows with a tagged collider one level below its root.
        bool tagged = false;
        for (auto& ch : shield->Children())
            if (auto* c = ch->Get<nk::Collider>(); c && c->Tag() == "Shield") tagged = true;
        // A template without such a collider gets one here. It is a child of the shield, so it
        // moves and goes with it.
        if (!tagged) {
            nk::Object* wall = GetWorld().Create("ShieldWall", shield);
            wall->tag = "Shield";
            auto* c = wall->Add<nk::Collider>();
            c->SetTag("Shield");
            c->SetTrigger(true);
            c->SetSize({0.6f, 5.0f});
            c->SetOffset({1.4f, 0.4f});
        }
    }
    OnManaChange(Ratio(PlayerCurrentMana, PlayerMaxMana));
    skill_use += 1;
    PlaySound(Clip::ShieldUp);
}

void Stickman::ArrowShower() {
    // Tested before paying, so a second call during a shower costs nothing.
    if (raining) return;
    if (!Pay(arrowRainManaCost)) return;
    StartRoutine(LetItRain());
    OnManaChange(Ratio(PlayerCurrentMana, PlayerMaxMana));
    skill_use += 1;
}

// Sends 25 arrows, one every 0.02 s, so a shower lasts about half a second.
nk::Routine Stickman::LetItRain() {
    raining = true;
    for (int i = 0; i < 25; ++i) {
        // Read on each pass, so a change of view during the shower moves the starting points along
        // with it.
        const nk::Vec2 half = GetScreenWorldSize(GetWorld());
        const float teamSide = teamID == 0 ? 1.0f : -1.0f;
        const float chestY = chest ? chest->Position().y : GetObject().Position().y;
        // Team 0 shoots from the left and other teams from the right: with half.x = 10 the arrows
        // start at x = -12.5 or 12.5. The height varies by up to half.y around the chest.
        const nk::Vec2 shootPos{teamSide * half.x * -1.25f, chestY + nk::rng().Range(-1.0f, 1.0f) * half.y};
        const nk::Vec2 shootVector{SignOf(Side()), 0.5f};
        const nk::Color colour = teamID == 0 ? GameUtils::BlueTeam : GameUtils::RedTeam;
        // If the bow is lost during the shower, the remaining passes shoot nothing but still run,
        // so raining is cleared at the end.
        if (Bow* b = holdingWeapon.get()) b->ShootArrowFromPosition(shootPos, shootVector, colour);
        co_await nk::wait(0.02);
    }
    raining = false;
}

void Stickman::Flash() {
    if (!Pay(flashManaCost)) return;
    StartRoutine(PhaseShift());
    OnManaChange(Ratio(PlayerCurrentMana, PlayerMaxMana));
    skill_use += 1;
}

nk::Routine Stickman::PhaseShift() {
    // Set before the first wait and cleared last: in between OnHit, Aim and Attack all refuse.
    shifting = true;
    nk::World& world = GetWorld();
    nk::Object& self = GetObject();
    const float teamSide = teamID == 0 ? 1.0f : -1.0f;
    const auto& spawnAt = FightOf(world).getSpawnPosition;
    if (!spawnAt) WarnSceneLacks(world, "match controller spawn points", "a phase shift lands where it started");
    // Chosen before the fighter vanishes. Without a spawn source the target is the present
    // position, so the shift still plays through in place.
    const nk::Vec2 target = spawnAt ? spawnAt(teamSide > 0, {40, 10}) : self.Position();
    fx::Particle(world, "Flash_Out", spine ? spine->Position() : self.Position(), 5.0f);
    // Only the children are hidden; the fighter's own object stays active, as it runs this
    // routine.
    for (auto& ch : self.Children()) ch->SetActive(false);
    for (auto* c : self.GetAllInChildren<nk::Collider>(false)) c->SetEnabled(false);
    PlaySound(Clip::PhaseOut);
    co_await nk::wait(1.0);

    // Moved while hidden, so the jump itself is not seen.
    self.SetPosition(target);
    // The platform catches up with its anchor at the next step; the arrival shows where it lands.
    const nk::Vec2 landing = anchor_ ? anchor_->Position() : groundPos();
    fx::Particle(world, "Boss_Appear", landing, 5.0f);
    co_await nk::wait(0.15);

    PlaySound(Clip::PhaseIn);
    fx::Particle(world, "Flash_In", spine ? spine->Position() : self.Position(), 5.0f);
    for (auto& ch : self.Children()) ch->SetActive(true);
    for (auto* c : self.GetAllInChildren<nk::Collider>(true)) c->SetEnabled(true);
    shifting = false;
}

void Stickman::ManaUp() { RestoreMana(PlayerMaxMana, true); }

// --- Sound and display ---

void Stickman::PlaySound(int clip) {
    nk::AudioSource* src = aSourcePlayer.get();
    nk::ClipRef c = CombatClip(GetWorld(), clip);
    // Without a source, as before OnCreated, or without a clip, the call is silent.
    if (src && c) src->PlayOneShot(c);
}

void Stickman::PlayShowAudio() { PlaySound(Clip::Appear); }

// Makes a display figure that cannot be hit and has no platform. Each kind of drawing is raised by
// one fixed amount, so its parts keep their order among themselves. The changes are added to the
// present values and nothing here reverses them, so it is meant to be called once per figure.
void Stickman::SetDummyMode() {
    nk::Object& self = GetObject();
    for (auto* s : self.GetAllInChildren<nk::Sprite>()) {
        s->sortingLayer = "UpOfUp";
        s->sortingOrder += 50;
        s->GetObject().layer = 10;
    }
    for (auto* ps : self.GetAllInChildren<nk::ParticleSystem>()) {
        ps->sortingLayer = "UpOfUp";
        ps->sortingOrder += 101;
        ps->GetObject().layer = 10;
    }
    for (auto* c : self.GetAllInChildren<nk::Collider>()) c->SetEnabled(false);
    if (nk::Object* platform = GroundTF()) platform->SetActive(false);
    if (Bow* b = holdingWeapon.get()) b->FixString();
}

}  // namespace nockout
