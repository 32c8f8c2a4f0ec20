#pragma once
// A fighter: one archer on the field. Its body is a set of hit zones on kinematic bodies joined by
// hinge joints; it holds a bow and a jewel, has health and mana, the summed effects of its
// equipment, a few state flags and the statistics of the current match. The fighter is also its
// outfit item, so the outfit's id, level, stats and effects are its own fields.
#include <string>
#include <vector>

#include "data/equipment.h"
#include "data/types.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/physics/physics.h"

namespace nockout {

class Bow;
class Jewel;
class StickmanPart;
class StickmanAnim;
class StickmanAI;

class Stickman : public nk::Behaviour, public Equipment {
public:
    float PlayerCurrentHealth = 100;
    float PlayerMaxHealth = 100;
    float PlayerCurrentMana = 100;
    float PlayerMaxMana = 100;
    int PlayerLevel = 0;
    float PlayerDamage = 0;
    std::vector<nk::Handle<StickmanPart>> parts;
    nk::Handle<StickmanAnim> anima;
    nk::Handle<nk::Object> weaponHold;
    nk::Handle<nk::HingeJoint> RightKnee, LeftKnee, RightHand, LeftHand, RightLeg, LeftLeg, RightArm, LeftArm;
    float pullForce = 200;
    nk::Handle<nk::Object> chest, spine;
    nk::Handle<nk::RigidBody> groundUnder;
    int teamID = 0;
    bool isFreeze = false;
    bool triggerRevive = false;
    bool shifting = false;
    bool shootingarrow = false;
    int healthManaCost = 30;
    int shieldManaCost = 20;
    int arrowRainManaCost = 50;
    int flashManaCost = 25;
    float streakTimeLeft = 0;
    float streakTimeMax = 3;
    int currentStreakKills = 0;
    nk::Handle<Bow> holdingWeapon;
    nk::Handle<Jewel> usingJewel;
    std::vector<Equipment_Effect> playerEquipmentEffects;
    nk::Handle<nk::AudioSource> aSourcePlayer;
    int kills = 0;
    int headshots = 0;
    int arrows = 0;
    float time = 0;
    int streaks = 0;
    int skill_use = 0;
    int skill_kill = 0;
    float damage_dealt = 0;
    bool aimingYa = false;
    bool raining = false;
    // The figure's build size: every length of its body (and of its bow) is its own length times
    // this. The battlefield builds its fighters large; menus and tests at 1.
    float bodySize = 1;

    // (victim, killer, headshot), raised once when the fighter dies; the killer may be null.
    nk::Event<Stickman*, Stickman*, bool> OnDie;
    // Current / maximum, after every change.
    nk::Event<float> OnHealthChange;
    nk::Event<float> OnManaChange;

    // --- Read-only properties ---
    [[nodiscard]] bool IsAlive() const noexcept { return PlayerCurrentHealth > 0; }
    [[nodiscard]] nk::Vec2 groundPos() const;
    [[nodiscard]] nk::Object* GroundTF() const;
    [[nodiscard]] int HoldingWeaponID() const;
    // +1 faces right, -1 faces left.
    [[nodiscard]] float Side() const;
    [[nodiscard]] float GetPlayerMaxHP() const noexcept { return PlayerMaxHealth; }
    // The object the bow string is drawn to while aiming (a child of the right hand).
    [[nodiscard]] nk::Object* RightHolder() const;
    // The computer control is switched on for this fighter.
    [[nodiscard]] bool IsComputer() const;

    // Prepares a freshly built body: posed bodies, the detached platform, the arm colliders off,
    // the fighter's own sound source. The template builder calls it once the tree is wired.
    void OnCreated();

    // --- Equipment and facing ---
    void EquipPlayer(Bow* b, Jewel* j);
    void SetWeapon(Bow* b);
    void SetJewel(Jewel* j);
    void SetSide(Player_Side side);

    // --- Shooting ---
    // A person's aim: called on every drag move with the drag direction and the draw strength.
    void Aim(nk::Vec2 direction, float force);
    // The computer's aim by angle; the force is not used.
    void Aim(float euler, float force);
    // Starts a shot with that draw strength.
    void Attack(float multiplier);
    // The computer's slow draw: eight frames of deepening draw.
    nk::Routine AISlowlyAim();

    // --- Damage ---
    void OnHit(StickmanPart* part, float damage, float damageMultipiler, float forceMultiplier, nk::Vec2 direction,
               bool head, Stickman* attacker, bool fromSkill);
    // Damage that is not an arrow hit: 0 plain, 1 fire, 2 poison.
    void TakeDamageFromOtherResources(float damage, Stickman* attacker, int type);
    void RegenerateHealth(float amount, bool showEffect);
    void RestoreMana(float amount, bool showEffect);

    // --- Effect hooks ---
    void AdditionalEffectOnHit(Stickman* target, float damage);
    [[nodiscard]] float DamageModifierOnHit(float damage, Stickman* victim, nk::Vec2 pos);
    [[nodiscard]] float DamageModifierOnTake(float damage, Stickman* attacker, nk::Vec2 pos);
    [[nodiscard]] bool IsImmunueLethal() const;
    [[nodiscard]] float GetBonusGoldAmount() const;
    [[nodiscard]] bool HasEffect(Equipment_Effect_Type type) const;
    void Burn(Stickman* target, float damage);
    void Poison(Stickman* target, float damage);
    // The freeze of this fighter: 3 s without aiming or shooting.
    nk::Routine Freeze();
    // A fallen fighter that a revive replaces: its arrows still in flight and the burns and
    // poisons it laid work on for its successor, so what they fell is the successor's kill.
    void HandOverTo(Stickman& successor);

    // --- Skills ---
    void HealUp();
    void ShieldUp();
    void ArrowShower();
    void Flash();
    void ManaUp();

    void PlayShowAudio();
    // Turns the fighter into a figure for menus: drawn on top, no colliders, no platform.
    void SetDummyMode();
    // Plays a clip of the sound table once on the fighter's own source.
    void PlaySound(int clip);

    void FixedUpdate() override;
    void OnDestroy() override;

private:
    nk::Routine PlayerShootArrow(float multiplier);
    nk::Routine LetItRain();
    nk::Routine PhaseShift();
    void Die(Stickman* attacker);
    void KnockBack(StickmanPart* part, nk::Vec2 direction, float forceMultiplier, Stickman* attacker);
    bool Pay(int price);
    void SetJointLimits(nk::HingeJoint* j, float lo, float hi);

    nk::Handle<nk::Object> anchor_;
    nk::Handle<nk::Object> head_;
};

}  // namespace nockout
