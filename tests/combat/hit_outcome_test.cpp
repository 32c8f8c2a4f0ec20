// The hit rule without a world: fixed dice, the steps written down in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/hit_rule.h"

namespace nockout {
namespace {

using Type = Equipment_Effect_Type;

// Answers the rolls from a list and writes down every chance asked.
class ListDice final : public HitDice {
public:
    // Takes the list by value and moves it into the member, so each case hands over its own
    // answers and they are used up in order.
    explicit ListDice(std::vector<bool> answers) : answers_(std::move(answers)) {}
    // Writes the chance down before answering, so a roll beyond the end of the list still shows up
    // in asked. Such a roll gets false, and the short circuit keeps next_ from moving past the
    // end.
    bool Roll(float chance) override {
        asked.push_back(chance);
        return next_ < answers_.size() && answers_[next_++];
    }
    std::vector<float> asked;

private:
    std::vector<bool> answers_;
    size_t next_ = 0;
};

// Turns each step into one string in a single list, so one comparison checks which steps ran, with
// what amounts, and in what order.
class StepLog final : public HitSteps {
public:
    void Freeze() override { log.push_back("freeze"); }
    void Burn(float v) override { log.push_back("burn " + num(v)); }
    void Poison(float v) override { log.push_back("poison " + num(v)); }
    void LifeSteal(float v) override { log.push_back("life " + num(v)); }
    void ManaSteal(float v) override { log.push_back("mana " + num(v)); }
    void Word(const char* w) override { log.push_back(w); }
    void Reflect(float v) override { log.push_back("reflect " + num(v)); }
    std::vector<std::string> log;

private:
    // Gives whole tenths, so amounts compare as text without float noise. The cast cuts towards
    // zero, hence the half added with the sign of the value: 2.0 becomes 20.5 and then 20, and
    // -1.5 becomes -15.5 and then -15.
    static std::string num(float v) { return std::to_string(static_cast<int>(v * 10 + (v >= 0 ? 0.5f : -0.5f))); }
};

TEST(HitOutcome, TheRollsStepsAndDamageComeInTheRulesOrder) {
    struct Case {
        const char* what;
        std::vector<Equipment_Effect> attacker, taker;
        bool hasAttacker, attackerAlive, computer, immune, fromSkill;
        float zone;
        std::vector<bool> rolls;
        std::vector<float> asked;
        std::vector<std::string> steps;
        float damage;
        DamageSource source;
    };
    // All amounts start from 20 damage. The handicap row is 20 × 0.7 × 2 = 28, a burn of 50 % is
    // 10 and is logged as 100, and the lethal row is the maximum health of 100 times 100, which
    // replaces the critical's 40 rather than adding to it. Mana steal is flat: 7 is logged as 70.
    const Case cases[] = {
        {"a plain arrow", {}, {}, true, true, false, false, false, 1.0f, {}, {}, {}, 20.0f, DamageSource::Arrow},
        {"the zone and the computer's handicap", {}, {}, true, true, true, false, false, 2.0f, {}, {}, {}, 28.0f,
         DamageSource::Arrow},
        {"freeze, burn and poison from the damage as passed in",
         {{Type::Freeze, 30}, {Type::Burn, 50}, {Type::Poison, 25}}, {}, true, true, false, false, false, 1.0f,
         {true}, {30}, {"freeze", "burn 100", "poison 50"}, 20.0f, DamageSource::Arrow},
        {"a critical, then a lethal roll that also lands",
         {{Type::Critical, 10}, {Type::Lethal, 5}}, {}, true, true, false, false, false, 1.0f, {true, true}, {10, 5},
         {"Critical", "Lethal"}, 10000.0f, DamageSource::Lethal},
        {"the lethal roll is made against an immune victim, and does nothing",
         {{Type::Lethal, 5}, {Type::Critical, 10}}, {}, true, true, false, true, false, 1.0f, {true, true}, {5, 10},
         {"Critical"}, 40.0f, DamageSource::Critical},
        {"steals from the damage so far; a fallen archer steals no life",
         {{Type::Life_Steal, 50}, {Type::Mana_Steal, 7}}, {}, true, false, false, false, false, 1.0f, {}, {},
         {"mana 70"}, 20.0f, DamageSource::Arrow},
        {"armour sends back the damage before the reduction, then a dodge",
         {}, {{Type::Damage_Attacker, 1}, {Type::Damage_Reduce, 50}, {Type::Dodge, 20}}, true, true, false, false,
         false, 1.0f, {true}, {20}, {"reflect 200", "Dodge"}, 0.0f, DamageSource::Arrow},
        {"without an attacker only the taker's effects count, and nothing goes back",
         {{Type::Critical, 100}}, {{Type::Damage_Attacker, 1}, {Type::Dodge, 20}}, false, false, false, false, false,
         1.0f, {false}, {20}, {}, 20.0f, DamageSource::Arrow},
        {"a skill's damage is the skill's whatever it rolled", {{Type::Critical, 10}}, {}, true, true, false, false,
         true, 1.0f, {true}, {10}, {"Critical"}, 40.0f, DamageSource::Skill},
    };
    for (const Case& c : cases) {
        HitInput in;
        in.damage = 20;
        in.zoneMultiplier = c.zone;
        in.fromSkill = c.fromSkill;
        in.hasAttacker = c.hasAttacker;
        in.attackerEffects = c.attacker;
        in.attackerAlive = c.attackerAlive;
        in.attackerIsComputer = c.computer;
        in.victimMaxHealth = 100;
        in.victimImmuneLethal = c.immune;
        in.takerEffects = c.taker;
        // Dice and log are new for each case, because both keep what happened to them.
        ListDice dice(c.rolls);
        StepLog steps;
        const HitOutcome out = ResolveHit(in, dice, steps);
        // The order of the chances matters here: the same two effects listed the other way round
        // must ask 5 before 10.
        EXPECT_EQ(dice.asked, c.asked) << c.what;
        EXPECT_EQ(steps.log, c.steps) << c.what;
        EXPECT_FLOAT_EQ(out.damage, c.damage) << c.what;
        EXPECT_EQ(out.source, c.source) << c.what;
    }
}

}  // namespace
}  // namespace nockout
