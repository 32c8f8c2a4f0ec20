// The rules of one arrow hit and of other damage, on real fighters: factors, effect order,
// revive, kill credit and streaks.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/damage_over_time.h"
#include "combat_scene.h"

namespace combat_test {
namespace {

using HitRules = CombatScene;

TEST_F(HitRules, ComputerFactorAndZoneMultiplierScaleTheDamage) {
    struct Case {
        const char* zone;
        float zoneMultiplier;  // < 0 keeps the template's
        bool computer;
        float damage;
        float expected;
    };
    // A head hit multiplies by 2.5, so a computer's 10 becomes 10 × 2.5 × 0.7 = 17.5. A knee hit
    // multiplies by 0.6 and takes 6.
    const Case cases[] = {
        {"Chest", 2.0f, true, 10, 14},      // 10 × 0.7 × 2
        {"Chest", 1.0f, false, 10, 10},
        {"Head", -1, false, 10, 25},        // the head zone makes a headshot matter
        {"Head", -1, true, 10, 17.5f},
        {"LeftKnee", -1, false, 10, 6},
    };
    for (const Case& c : cases) {
        Loadout attacker;
        attacker.computer = c.computer;
        auto* red = Spawn(false, {8, 0}, attacker);
        auto* blue = Spawn(true, {-8, 0});
        // Only a positive multiplier is written to the zone, so the -1 rows measure the factor the
        // fighter was built with.
        if (c.zoneMultiplier > 0) Zone(blue, c.zone)->partDamageMultiplier = c.zoneMultiplier;
        const float before = blue->PlayerCurrentHealth;
        Hit(blue, c.zone, c.damage, red);
        EXPECT_FLOAT_EQ(before - blue->PlayerCurrentHealth, c.expected) << c.zone << " computer " << c.computer;
        // The credit equals the health lost, that is, the damage after both factors and not the 10
        // that was passed in.
        EXPECT_FLOAT_EQ(red->damage_dealt, c.expected) << c.zone;
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        // The next case spawns at the same two spots, so the pair is destroyed and the world
        // stepped once before that.
        world.Step(kStep);
    }
}

// The pair 2.5 and 3.5 tells half-even from half-up rounding: half-up would show 3 and 4,
// half-even shows 2 and 4. The texts gather over all four hits, so their count also proves that
// the last hit added none.
TEST_F(HitRules, DamageNumbersAreRoundedHalfEvenAndColouredByZone) {
    auto* red = Spawn(false, {8, 0});
    auto* blue = Spawn(true, {-8, 0});
    Zone(blue, "Chest")->partDamageMultiplier = 1;
    Hit(blue, "Chest", 2.5f, red);   // shows as 2
    Hit(blue, "Chest", 3.5f, red);   // shows as 4
    Hit(blue, "Head", 2.0f, red);    // 5, in red
    Hit(blue, "Chest", 0.4f, red);   // rounds to 0: no number
    // Stops the test here if a number is missing, since the lines below index the list.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(TextsOnly(), (std::vector<std::string>{"2", "4", "5"}));
    EXPECT_EQ(texts[0].color, nk::kWhite);
    EXPECT_EQ(texts[2].color, nk::kRed);
}

TEST_F(HitRules, AttackerAndVictimEffectsApplyInListOrder) {
    struct Case {
        const char* what;
        std::vector<Equipment_Effect> attacker, victim;
        float carried;
        float expectedDamage;       // health the victim loses
        float expectedAttackerHeal; // health the attacker regains from 50
        std::vector<std::string> shown;
        bool victimDies;
    };
    // The two steal rows show why order counts. With the steal first, 10 % of 50 heals 5 and then
    // the damage doubles; with the critical first, the steal takes 10 % of 100 and heals 10.
    // Lethal followed by a dodge shows both words but no number, because the damage ends at 0.
    const Case cases[] = {
        {"critical doubles", {{E::Critical, 100}}, {}, 50, 100, 0, {"Critical", "100"}, false},
        {"dodge takes it all", {}, {{E::Dodge, 100}}, 50, 0, 0, {"Dodge"}, false},
        {"lethal kills from full", {{E::Lethal, 100}}, {}, 10, 120 * 100, 0, {"Lethal", "12000"}, true},
        {"immune to lethal", {{E::Lethal, 100}}, {{E::Immunue_Lethal, 0}}, 10, 10, 0, {"10"}, false},
        {"lethal then dodge", {{E::Lethal, 100}}, {{E::Dodge, 100}}, 10, 0, 0, {"Lethal", "Dodge"}, false},
        {"steal before critical", {{E::Life_Steal, 10}, {E::Critical, 100}}, {}, 50, 100, 5, {"Critical", "100"}, false},
        {"steal after critical", {{E::Critical, 100}, {E::Life_Steal, 10}}, {}, 50, 100, 10, {"Critical", "100"}, false},
        {"reduce then dodge", {}, {{E::Damage_Reduce, 50}, {E::Dodge, 0}}, 50, 25, 0, {"25"}, false},
        {"reduce removes its share", {}, {{E::Damage_Reduce, 20}}, 50, 40, 0, {"40"}, false},
        {"zero chance never rolls", {{E::Critical, 0}}, {}, 50, 50, 0, {"50"}, false},
    };
    for (const Case& c : cases) {
        Loadout a, v;
        a.effects = c.attacker;
        v.effects = c.victim;
        auto* red = Spawn(false, {8, 0}, a);
        auto* blue = Spawn(true, {-8, 0}, v);
        // Maximum and current health are set together, because lethal damage is the maximum times
        // 100: 120 gives the 12000 shown.
        blue->PlayerMaxHealth = blue->PlayerCurrentHealth = 120;
        // Starting at half health leaves room for the stolen life to show.
        red->PlayerCurrentHealth = 50;
        // A neutral chest keeps the zone out of the sums, so the expected values come from the
        // effects alone.
        Zone(blue, "Chest")->partDamageMultiplier = 1;
        // The texts carry over from one case to the next unless they are cleared.
        texts.clear();
        Hit(blue, "Chest", c.carried, red);
        EXPECT_FLOAT_EQ(120 - blue->PlayerCurrentHealth, c.expectedDamage) << c.what;
        EXPECT_FLOAT_EQ(red->PlayerCurrentHealth - 50, c.expectedAttackerHeal) << c.what;
        EXPECT_EQ(TextsOnly(), c.shown) << c.what;
        EXPECT_EQ(blue->IsAlive(), !c.victimDies) << c.what;
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(HitRules, ReflectionSendsTheCurrentDamageBackBeforeLaterEntries) {
    struct Case {
        std::vector<Equipment_Effect> victim;
        float attackerLoses;
        float victimLoses;
    };
    // Each entry works on what the entries before it left. A reduction of 25 turns 40 into 30, and
    // then both sides lose 30. That row separates removing the share from keeping it, which a
    // reduction of 50 cannot do.
    const Case cases[] = {
        {{{E::Damage_Attacker, 5}}, 40, 40},                          // the amount is not applied
        {{{E::Damage_Attacker, 5}, {E::Dodge, 100}}, 40, 0},          // a later dodge keeps the reflection
        {{{E::Damage_Reduce, 50}, {E::Damage_Attacker, 1}}, 20, 20},  // an earlier reduction shrinks it
        {{{E::Damage_Reduce, 25}, {E::Damage_Attacker, 1}}, 30, 30},  // by its own share
    };
    for (const Case& c : cases) {
        Loadout v;
        v.effects = c.victim;
        auto* red = Spawn(false, {8, 0});
        auto* blue = Spawn(true, {-8, 0}, v);
        Zone(blue, "Chest")->partDamageMultiplier = 1;
        Hit(blue, "Chest", 40, red);
        EXPECT_FLOAT_EQ(100 - red->PlayerCurrentHealth, c.attackerLoses);
        EXPECT_FLOAT_EQ(100 - blue->PlayerCurrentHealth, c.victimLoses);
        // Reflected damage counts as dealt by the fighter who was hit, even when a dodge then
        // spares that fighter.
        EXPECT_FLOAT_EQ(blue->damage_dealt, c.attackerLoses);  // credited to the victim
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        world.Step(kStep);
    }
}

// A null attacker stands for an archer who no longer exists: the zone multiplier still applies and
// the victim can still die.
TEST_F(HitRules, AnArrowWhoseArcherIsGoneStillHurtsWithoutCredit) {
    auto* blue = Spawn(true, {-8, 0});
    Zone(blue, "Chest")->partDamageMultiplier = 1;
    Hit(blue, "Chest", 30, nullptr);
    EXPECT_FLOAT_EQ(blue->PlayerCurrentHealth, 70);
    Hit(blue, "Head", 100, nullptr);
    EXPECT_FALSE(blue->IsAlive());
    blue->TakeDamageFromOtherResources(5, nullptr, 1);  // ignored: already dead
    // Health is not held at zero: 70 less 100 × 2.5 gives -180. Had the extra 5 counted after
    // death, this would be -185.
    EXPECT_FLOAT_EQ(blue->PlayerCurrentHealth, 70 - 250);
}

TEST_F(HitRules, ManaAndLifeStealAndBonusGold) {
    Loadout a;
    a.effects = {{E::Mana_Steal, 7}, {E::Bonus_Gold, 25}};
    auto* red = Spawn(false, {8, 0}, a);
    auto* blue = Spawn(true, {-8, 0});
    red->PlayerCurrentMana = 10;
    Hit(blue, "Chest", 10, red);
    EXPECT_FLOAT_EQ(red->PlayerCurrentMana, 17);  // a flat amount
    // The bonus is a multiplier that starts at 1, so 25 gives 1 + 25 / 100 = 1.25, while a fighter
    // without the effect stays at 1.
    EXPECT_FLOAT_EQ(red->GetBonusGoldAmount(), 1.25f);
    EXPECT_FLOAT_EQ(blue->GetBonusGoldAmount(), 1.0f);
}

TEST_F(HitRules, ImmortalRevivesOnceUnlessTheOverkillIsAFullBar) {
    struct Case {
        float firstHit;
        bool aliveAfterFirst;
        float healthAfterFirst;
    };
    // The overkill is taken off a full bar. A hit of 130 on 100 health leaves -30, so the fighter
    // comes back with 70; a hit of 200 leaves -100, and nothing remains to come back with.
    const Case cases[] = {
        {130, true, 70},   // 30 overkill: max less the overkill, full mana
        {100, true, 100},  // exactly to 0: back to full
        {200, false, 0},   // a full bar of overkill kills the first time
    };
    for (const Case& c : cases) {
        Loadout v;
        v.effects = {{E::Immortal, 0}};
        auto* red = Spawn(false, {8, 0});
        auto* blue = Spawn(true, {-8, 0}, v);
        Zone(blue, "Chest")->partDamageMultiplier = 1;
        // Mana starts almost empty so that the refill on revival can be seen.
        blue->PlayerCurrentMana = 3;
        int deaths = 0;
        // The handler holds a reference to the local counter. That works because the fighter is
        // destroyed and the world stepped before this turn of the loop ends.
        blue->OnDie.Subscribe([&](nockout::Stickman*, nockout::Stickman*, bool) { deaths++; });
        Hit(blue, "Chest", c.firstHit, red);
        EXPECT_EQ(blue->IsAlive(), c.aliveAfterFirst) << c.firstHit;
        // The flag is set even when the overkill is too great to survive, so it tells that the
        // revive was used up, not that it worked.
        EXPECT_TRUE(blue->triggerRevive);
        if (c.aliveAfterFirst) {
            EXPECT_FLOAT_EQ(blue->PlayerCurrentHealth, c.healthAfterFirst);
            EXPECT_FLOAT_EQ(blue->PlayerCurrentMana, blue->PlayerMaxMana);
            EXPECT_EQ(deaths, 0);
            Hit(blue, "Chest", c.firstHit, red);  // the same killing arrow again kills
        }
        // Both paths meet here: a revived fighter has died on the second hit, the other on the
        // first. Either way one death is announced and one kill credited, so a revival counts as
        // neither.
        EXPECT_FALSE(blue->IsAlive());
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(red->kills, 1);
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(HitRules, KillCreditAndStreakWindows) {
    auto* killer = Spawn(true, {-8, 0});
    std::vector<nockout::Stickman*> victims;
    // The victims stand seven units apart, at 8, 15, 22 and 29.
    for (int i = 0; i < 4; ++i) victims.push_back(Spawn(false, {8.0f + 7.0f * static_cast<float>(i), 0}));

    // Kills at 0 s and 2 s make a streak; a kill 4 s after the second starts a new count.
    Hit(victims[0], "Head", 1000, killer);
    // A single kill starts the count but is not a streak yet; streaks goes up with the second
    // kill.
    EXPECT_EQ(killer->currentStreakKills, 1);
    EXPECT_EQ(killer->headshots, 1);
    Run(2.0f);
    // This kill comes through the other damage path, which shows that kill credit and the streak
    // count do not depend on an arrow.
    victims[1]->TakeDamageFromOtherResources(1000, killer, 0);
    EXPECT_EQ(killer->currentStreakKills, 2);
    EXPECT_EQ(killer->streaks, 1);
    Run(4.0f);
    // The count falls back to 0 by time alone, before any further kill, while the streak already
    // earned stays.
    EXPECT_EQ(killer->currentStreakKills, 0);
    Hit(victims[2], "Chest", 1000, killer, /*fromSkill=*/true);
    EXPECT_EQ(killer->currentStreakKills, 1);
    EXPECT_EQ(killer->streaks, 1);
    EXPECT_EQ(killer->kills, 3);
    EXPECT_EQ(killer->headshots, 1);
    EXPECT_EQ(killer->skill_kill, 1);
    // The credit is the whole hit, not just the 100 health each victim had: 1000 × 2.5 for the
    // head, 1000 for the other damage and 1000 × 1.25 for the chest make 4750.
    EXPECT_FLOAT_EQ(killer->damage_dealt, 3000 + 1000 * (2.5f - 1) + 1000 * (1.25f - 1));
    // The clock follows the 2 s and 4 s just run, with two steps of slack.
    EXPECT_NEAR(killer->time, 6.0f, 2 * kStep);

    // A dead fighter ignores every later hit and stops counting its time.
    const float dead = victims[0]->PlayerCurrentHealth;
    const float lived = victims[0]->time;
    Hit(victims[0], "Chest", 10, killer);
    victims[0]->TakeDamageFromOtherResources(10, killer, 0);
    Run(0.5f);
    EXPECT_FLOAT_EQ(victims[0]->PlayerCurrentHealth, dead);
    EXPECT_FLOAT_EQ(victims[0]->time, lived);
    EXPECT_EQ(killer->kills, 3);
}

TEST_F(HitRules, OtherDamageByTypeWithResistancesAndNumbers) {
    struct Case {
        int type;
        std::vector<Equipment_Effect> victim;
        bool computer;
        float damage;
        float loses;
        const char* number;
        nk::Color colour;
    };
    // The number shown and the health lost can differ. A computer's 10 shows as 10 but takes 7,
    // and poison of 4 against 50 % resistance shows 4 but takes 2, while fire shows the 5 that is
    // really lost.
    const Case cases[] = {
        {0, {}, false, 10, 10, "10", nk::kWhite},
        {0, {}, true, 10, 7, "10", nk::kWhite},
        {1, {{E::Resist_Fire, 50}}, false, 10, 5, "5", nockout::fx::kFireColor},
        {2, {{E::Resist_Poison, 50}}, false, 4, 2, "4", nk::kGreen},  // the number shows the poison before resistance
        {2, {{E::Resist_Fire, 50}}, false, 4, 4, "4", nk::kGreen},    // resistances keep to their kind
    };
    for (const Case& c : cases) {
        Loadout a, v;
        a.computer = c.computer;
        v.effects = c.victim;
        auto* red = Spawn(false, {8, 0}, a);
        auto* blue = Spawn(true, {-8, 0}, v);
        // Cleared for each case so that exactly one text, the one from this damage, is left to
        // check.
        texts.clear();
        blue->TakeDamageFromOtherResources(c.damage, red, c.type);
        EXPECT_FLOAT_EQ(100 - blue->PlayerCurrentHealth, c.loses) << c.type;
        // The credit follows the health lost and not the number shown, so the computer's hit
        // counts as 7.
        EXPECT_FLOAT_EQ(red->damage_dealt, c.loses) << c.type;
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.number);
        EXPECT_EQ(texts[0].color, c.colour);
        red->GetObject().Destroy();
        blue->GetObject().Destroy();
        world.Step(kStep);
    }
}

TEST_F(HitRules, EquipSumsStatsAndKeepsTheStatedShareOfSkillPrices) {
    nockout::OutfitTemplate outfit;
    outfit.equipment.baseHealth = 20;
    outfit.equipment.baseMana = 5;
    outfit.equipment.baseDamage = 3;
    outfit.equipment.eEffects = {{E::Mana_Cost_Reduce, 80}, {E::Dodge, 5}};
    outfit.healthManaCost = 20;
    outfit.shieldManaCost = 10;
    outfit.arrowRainManaCost = 33;
    outfit.flashManaCost = 7;
    // The outfit goes on first, and arming then adds the bow and the jewel. Totals and skill
    // prices are checked only after both calls.
    auto* s = nockout::BuildStickman(world, outfit, true);
    nockout::BowTemplateData bow;
    bow.equipment.baseDamage = 40;
    bow.equipment.baseHealth = 7;
    bow.equipment.eEffects = {{E::Dodge, 10}, {E::Mana_Cost_Reduce, 50}};
    nockout::JewelTemplateData jewel;
    jewel.equipment.baseMana = 11;
    jewel.equipment.eEffects = {{E::Immortal, 0}};
    nockout::ArmStickman(*s, bow, &jewel);

    // A bare fighter has 100 health and 50 mana. Each piece adds its own base values: 127 health,
    // 66 mana and 3 + 40 = 43 damage.
    EXPECT_FLOAT_EQ(s->PlayerMaxHealth, 100 + 20 + 7);
    EXPECT_FLOAT_EQ(s->PlayerCurrentHealth, s->PlayerMaxHealth);
    EXPECT_FLOAT_EQ(s->PlayerMaxMana, 50 + 5 + 11);
    EXPECT_FLOAT_EQ(s->PlayerDamage, 43);
    // Five entries merge into three, one for each type, in the order in which the types first
    // appear: mana cost, dodge, immortal.
    ASSERT_EQ(s->playerEquipmentEffects.size(), 3u);
    EXPECT_EQ(s->playerEquipmentEffects[0].Effect_Amount, 130);  // both entries summed
    EXPECT_EQ(s->playerEquipmentEffects[1].Effect_Amount, 15);
    // The summed 130 % of each price, rounded: 26, 13, 42.9 → 43, 9.1 → 9.
    EXPECT_EQ(s->healthManaCost, 26);
    EXPECT_EQ(s->shieldManaCost, 13);
    EXPECT_EQ(s->arrowRainManaCost, 43);
    EXPECT_EQ(s->flashManaCost, 9);
    EXPECT_EQ(s->HoldingWeaponID(), 0);
    // Reviving and withstanding a lethal roll are separate effects; the jewel's Immortal does not
    // bring the second.
    EXPECT_FALSE(s->IsImmunueLethal());
}

// The amount is the share of the price that remains, so 25 × 80 / 100 = 20 is still paid. A lower
// amount therefore makes a skill cheaper.
TEST_F(HitRules, ManaCostReduceEightyKeepsTwentyOfTwentyFive) {
    nockout::OutfitTemplate outfit;
    outfit.healthManaCost = 25;
    outfit.equipment.eEffects = {{E::Mana_Cost_Reduce, 80}};
    auto* s = nockout::BuildStickman(world, outfit, true);
    // A null jewel is allowed and adds nothing.
    nockout::ArmStickman(*s, nockout::BowTemplateData{}, nullptr);
    EXPECT_EQ(s->healthManaCost, 20);
}

// Both rates come to 10 a second: 10 % of 100 health and 20 % of 50 mana. After one second health
// is near 60 and mana near 10, with a little slack for the step size.
TEST_F(HitRules, RegenerationIsAPercentOfTheMaximumPerSecond) {
    Loadout l;
    l.effects = {{E::Life_Regen, 10}, {E::Mana_Regen, 20}};
    auto* s = Spawn(true, {0, 0}, l);
    s->PlayerCurrentHealth = 50;
    s->PlayerCurrentMana = 0;
    Run(1.0f);
    EXPECT_NEAR(s->PlayerCurrentHealth, 60, 0.2f);
    EXPECT_NEAR(s->PlayerCurrentMana, 10, 0.2f);
    // Eleven seconds in all would bring health to 160 and mana to 110 without the cap, so both are
    // sure to have reached it.
    Run(10.0f);
    EXPECT_FLOAT_EQ(s->PlayerCurrentHealth, 100);  // never past the maximum
    EXPECT_FLOAT_EQ(s->PlayerCurrentMana, s->PlayerMaxMana);
}

}  // namespace
}  // namespace combat_test
