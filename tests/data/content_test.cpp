// Checks of the authored content, so that an edit cannot break a picker, name a missing item or
// upset the progression.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "data_fixture.h"

namespace nockout {
namespace {

using testing::DataTest;
using T = Equipment_Effect_Type;

// Gives the tests the authored data and one list that runs over outfits, bows and jewels alike.
// The class shares its name with the base's Content(), so that call has to be qualified with
// DataTest.
class Content : public DataTest {
protected:
    void SetUp() override {
        // The base is set up first, since the data is then fetched from it. The pointer only
        // borrows; the fixture does not delete it.
        DataTest::SetUp();
        data_ = &DataTest::Content();
    }
    // Every template of every kind as its Equipment, with the kind's name.
    std::vector<std::pair<std::string, const Equipment*>> All() const {
        // Holds pointers into the catalogue rather than copies. ProgressionIsBalanced depends on
        // that, because it finds a bow's arrow count by the address of its equipment.
        std::vector<std::pair<std::string, const Equipment*>> all;
        for (const auto& t : data_->catalogue.Outfits()) all.emplace_back("outfit", &t.equipment);
        for (const auto& t : data_->catalogue.Bows()) all.emplace_back("bow", &t.equipment);
        for (const auto& t : data_->catalogue.Jewels()) all.emplace_back("jewel", &t.equipment);
        return all;
    }
    const GameData* data_ = nullptr;
};

// A rank seen for the first time starts at 0 through operator[]. A rank without items gets no
// entry at all, so callers must check before using at().
template <class List>
std::map<int, int> count_by_rank(const List& list) {
    std::map<int, int> n;
    for (const auto& t : list) n[t.equipment.Rank]++;
    return n;
}

TEST_F(Content, EveryKindHasThreeItemsAtEachRankAndADefault) {
    const std::map<std::string, std::map<int, int>> counts = {
        {"outfits", count_by_rank(data_->catalogue.Outfits())},
        {"bows", count_by_rank(data_->catalogue.Bows())},
        {"jewels", count_by_rank(data_->catalogue.Jewels())}};
    for (const auto& [kind, byRank] : counts) {
        // A missing rank is read as 0, so it fails with a message instead of throwing from at().
        for (int rank = 1; rank <= 5; ++rank) EXPECT_GE(byRank.count(rank) ? byRank.at(rank) : 0, 3) << kind << " rank " << rank;
        // The loop above looks only at ranks 1 to 5; this one catches an item filed under any
        // other rank.
        for (const auto& [rank, n] : byRank) EXPECT_TRUE(rank >= 1 && rank <= 5) << kind << " rank " << rank;
    }
    // Item 0 of each kind must exist before the lines below read through the pointers.
    ASSERT_NE(data_->GetStickmanTemplate(0, true), nullptr);
    ASSERT_NE(data_->GetBowTemplate(0), nullptr);
    ASSERT_NE(data_->GetJewelTemplate(0), nullptr);
    EXPECT_EQ(data_->GetStickmanTemplate(0, true)->equipment.Rank, 1);
    EXPECT_EQ(data_->GetBowTemplate(0)->equipment.Rank, 1);
    EXPECT_EQ(data_->GetBowTemplate(0)->numArrow, 1);
    EXPECT_EQ(data_->GetJewelTemplate(0)->equipment.Rank, 1);
}

TEST_F(Content, EveryPickerCanBeMetAtEveryRank) {
    for (int rank = 1; rank <= 5; ++rank) {
        // A picker answers -1 when nothing fits, so any other value means that an item was found.
        EXPECT_NE(data_->GetRandomStickmanIDByRank(rank, true), -1) << rank;
        EXPECT_NE(data_->GetRandomBowIDByRank(rank), -1) << rank;
        EXPECT_NE(data_->GetRandomJewelIDByRank(rank), -1) << rank;
        // Each rank offers an item that passes every filter, so a filtered draw is never confined
        // to the lowest ranks.
        bool single = false, outfitNoReflect = false, jewelNoReflect = false;
        // One match anywhere in the list is enough, hence the or-assignment. The rank is compared
        // exactly, because the pickers further down may also answer with a lower rank and would
        // hide a gap here.
        for (const auto& b : data_->catalogue.Bows()) single |= b.equipment.Rank == rank && b.numArrow <= 1;
        for (const auto& o : data_->catalogue.Outfits())
            outfitNoReflect |= o.equipment.Rank == rank && !o.equipment.CanDamageAttacker();
        for (const auto& j : data_->catalogue.Jewels())
            jewelNoReflect |= j.equipment.Rank == rank && !j.equipment.CanDamageAttacker();
        EXPECT_TRUE(single) << "no single-arrow bow at rank " << rank;
        EXPECT_TRUE(outfitNoReflect) << "no outfit without Damage_Attacker at rank " << rank;
        EXPECT_TRUE(jewelNoReflect) << "no jewel without Damage_Attacker at rank " << rank;
        EXPECT_NE(data_->GetRandomBowIDByRankEqualOrLower(rank, true), -1);
        EXPECT_NE(data_->GetRandomStickmanIDByRankEqualOrLower(rank, true, true), -1);
        EXPECT_NE(data_->GetRandomJewelIDByRankEqualOrLower(rank, true), -1);
    }
}

TEST_F(Content, MultiArrowAndRepeatBowsFromRankTwo) {
    for (int rank = 1; rank <= 5; ++rank) {
        // Two separate flags, as one bow may shoot several arrows at once and another repeat its
        // shot; both kinds are needed, but not in the same bow.
        bool multi = false, repeat = false;
        for (const auto& b : data_->catalogue.Bows()) {
            if (b.equipment.Rank != rank) continue;
            multi |= b.numArrow > 1;
            repeat |= b.repeatArrow > 1;
        }
        if (rank == 1) {
            EXPECT_FALSE(multi || repeat) << "rank-1 bows shoot one arrow once";
            // Rank 1 is held to the opposite rule, so it must not reach the checks below.
            continue;
        }
        EXPECT_TRUE(multi) << "no multi-arrow bow at rank " << rank;
        EXPECT_TRUE(repeat) << "no repeating bow at rank " << rank;
    }
}

TEST_F(Content, AllNineteenEffectsAppearWithSensibleAmounts) {
    // Gathers the types found on any item of any kind; the size at the end shows how many
    // different ones are in use.
    std::set<int> seen;
    for (const auto& [kind, e] : All()) {
        for (const auto& fx : e->eEffects) {
            seen.insert(static_cast<int>(fx.eType));
            const std::string at = kind + " " + e->EquipmentName;
            switch (fx.eType) {
                case T::Cant_Be_Frozen:
                case T::Immunue_Lethal:
                case T::Immortal: EXPECT_EQ(fx.Effect_Amount, 0) << at << ": the text shows no amount"; break;
                // Whole damage comes back whatever the amount; the text should say so.
                case T::Damage_Attacker: EXPECT_EQ(fx.Effect_Amount, 100) << at; break;
                // The amount is the share of the price that is kept, and only the first entry counts:
                // keep it on jewels, where a fighter wears one.
                case T::Mana_Cost_Reduce:
                    EXPECT_EQ(kind, "jewel") << at;
                    // With 80 a price of 25 becomes 20. An amount below 100 makes sure the jewel
                    // lowers prices, and the floor of 50 lets it halve them at most.
                    EXPECT_TRUE(fx.Effect_Amount >= 50 && fx.Effect_Amount < 100) << at;
                    break;
                // Every other effect must do something, and none may go above 60 in one entry.
                default: EXPECT_TRUE(fx.Effect_Amount > 0 && fx.Effect_Amount <= 60) << at << " " << fx.ToString();
            }
        }
    }
    EXPECT_EQ(seen.size(), 19u);
}

TEST_F(Content, NoLoadoutReachesFullDamageReductionOrDodge) {
    // Adds up an item's entries of the type before comparing, because an item may list it more
    // than once: entries of 5 and 10 count as 15. The result is the highest sum in the list, or 0
    // if no item has the effect.
    auto best = [](const auto& list, T type) {
        int top = 0;
        for (const auto& t : list) {
            int sum = 0;
            for (const auto& fx : t.equipment.eEffects) sum += fx.eType == type ? fx.Effect_Amount : 0;
            top = std::max(top, sum);
        }
        return top;
    };
    for (T type : {T::Damage_Reduce, T::Dodge}) {
        // The best outfit, bow and jewel together are the most that one loadout can reach. The two
        // effects are limited separately, each below 50.
        const int total = best(data_->catalogue.Outfits(), type) + best(data_->catalogue.Bows(), type) +
                          best(data_->catalogue.Jewels(), type);
        EXPECT_LT(total, 50) << static_cast<int>(type);
    }
}

// A rank-5 item fresh from a chest beats a rank-1 item upgraded twenty times, and every rank costs
// more to upgrade than the one below.
TEST_F(Content, ProgressionIsBalanced) {
    // A bow's damage counts every arrow of its shot.
    std::map<const Equipment*, int> arrows;
    // Keyed by address, so the score below can tell a bow from the other kinds: an item not found
    // here counts as one arrow.
    for (const auto& b : data_->catalogue.Bows()) arrows[&b.equipment] = b.numArrow * b.repeatArrow;
    auto score = [&arrows](const Equipment* item, int level) {
        // Works on a copy, since the level has to change and the catalogue is const.
        Equipment e = *item;
        e.Level = level;
        const auto it = arrows.find(item);
        return e.Damage() * static_cast<float>(it == arrows.end() ? 1 : it->second) + e.Health() + e.Mana();
    };
    std::map<std::string, std::map<int, std::pair<float, float>>> scores;  // kind -> rank -> min, max
    std::map<std::string, std::map<int, std::pair<int, int>>> prices;
    for (const auto& [kind, e] : All()) {
        auto& s = scores[kind][e->Rank];
        auto& p = prices[kind][e->Rank];
        const float at0 = score(e, 0), at20 = score(e, 20);
        // A new entry starts as a pair of zeros, so a first value of 0 means that no item has been
        // seen yet. After that the pair keeps the lowest score at level 0 and the highest at level
        // 20.
        s = s.first == 0 ? std::pair{at0, at20} : std::pair{std::min(s.first, at0), std::max(s.second, at20)};
        p = p.first == 0 ? std::pair{e->basePrice, e->basePrice}
                         : std::pair{std::min(p.first, e->basePrice), std::max(p.second, e->basePrice)};
        EXPECT_GT(e->basePrice, 0) << e->EquipmentName;
        EXPECT_GE(e->levelMultiple, 1.0f) << e->EquipmentName;
    }
    for (const auto& [kind, byRank] : scores) {
        // Compares the weakest rank 5 item at level 0 with the strongest rank 1 item at level 20.
        // If the latter scores 100, the former must score more than 120.
        EXPECT_GT(byRank.at(5).first, 1.2f * byRank.at(1).second) << kind;
    }
    for (const auto& [kind, byRank] : prices) {
        // The cheapest item of a rank must cost more than the dearest of the rank below, so price
        // ranges cannot overlap. The loop stops at 4 because it looks one rank ahead.
        for (int rank = 1; rank < 5; ++rank) EXPECT_GT(byRank.at(rank + 1).first, byRank.at(rank).second) << kind << rank;
    }
    // A bow's damage per shot counts every arrow it releases.
    for (const auto& b : data_->catalogue.Bows()) {
        if (b.equipment.Rank != 5) continue;
        for (const auto& weak : data_->catalogue.Bows()) {
            if (weak.equipment.Rank != 1) continue;
            // The score above mixes in health and mana, so a bow could pass on those alone. Here
            // damage has to win by itself, for every pair of bows, and copies let the old bow be
            // raised to level 20.
            Equipment strong = b.equipment, old = weak.equipment;
            old.Level = 20;
            EXPECT_GT(strong.Damage() * b.numArrow * b.repeatArrow, old.Damage() * weak.numArrow * weak.repeatArrow)
                << strong.EquipmentName << " vs " << old.EquipmentName;
        }
    }
}

TEST_F(Content, EveryItemHasARealName) {
    std::set<std::string> names;
    for (const auto& [kind, e] : All()) {
        const std::string& n = e->EquipmentName;
        // The character is taken as unsigned because isalpha is undefined for negative values,
        // which a plain char may hold for letters beyond ASCII.
        const auto letters = std::count_if(n.begin(), n.end(), [](unsigned char c) { return std::isalpha(c); });
        EXPECT_GE(letters, 4) << kind << " " << e->ID;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(n.front()))) << n;
        EXPECT_EQ(n.find("item"), std::string::npos) << n;
        // The set spans all kinds, so a bow and a jewel may not share a name either; insert
        // reports false for a repeat.
        EXPECT_TRUE(names.insert(n).second) << "name used twice: " << n;
    }
}

TEST_F(Content, CampaignHasSixNamedWorldsOfTwentyLevels) {
    // Six is the minimum. Further worlds are allowed, and the loop holds them to the same rules.
    ASSERT_GE(data_->GetWorldCount(), 6);
    std::set<std::string> names;
    std::set<int> ids;
    for (const World& w : data_->worldList) {
        EXPECT_EQ(w.LevelCount(), 20) << w.name;
        EXPECT_FALSE(w.name.empty());
        // Names and ids must each be unique across the campaign.
        EXPECT_TRUE(names.insert(w.name).second) << w.name;
        EXPECT_TRUE(ids.insert(w.id).second) << "world id used twice: " << w.id;
    }
}

TEST_F(Content, CampaignLevelsAreSound) {
    std::set<int> kinds;
    // Declared outside the loops so that both carry over from world to world: a boss may not rank
    // below the last boss of the world before. Starting at -1 lets the first world begin at
    // difficulty 0.
    int previousWorldStart = -1, previousBossRank = 0;
    for (int wi = 0; wi < data_->GetWorldCount(); ++wi) {
        const World& w = data_->worldList[static_cast<size_t>(wi)];
        EXPECT_GT(w.levelList.front().minDifficulty, previousWorldStart) << w.name << ": difficulty must rise";
        previousWorldStart = w.levelList.front().minDifficulty;
        // Reset for each world. Within a world difficulty may stay level but not fall, while a new
        // world may open below the last level of the one before, as long as it opens above that
        // world's first.
        int previousMin = -1;
        for (int li = 0; li < w.LevelCount(); ++li) {
            const Level& l = w.levelList[static_cast<size_t>(li)];
            const std::string at = w.name + " level " + std::to_string(li + 1);
            EXPECT_GE(l.minDifficulty, previousMin) << at;
            previousMin = l.minDifficulty;
            // The index counts from 0, so a remainder of 4 picks indices 4, 9, 14 and 19, which
            // are levels 5, 10, 15 and 20.
            EXPECT_EQ(l.hasBoss, li % 5 == 4) << at << ": a boss on every fifth level";
            // The boss's equipment must name real items on every level, including those without a
            // boss.
            EXPECT_NE(data_->GetBowTemplate(l.bossBow), nullptr) << at;
            EXPECT_NE(data_->GetStickmanTemplate(l.bossOutfit, false), nullptr) << at;
            EXPECT_NE(data_->GetJewelTemplate(l.bossJewel), nullptr) << at;
            if (l.hasBoss) {
                const int rank = data_->GetStickmanTemplate(l.bossOutfit, false)->equipment.Rank;
                EXPECT_GE(rank, previousBossRank) << at << ": bosses get stronger";
                previousBossRank = rank;
            }
            // Ends the test on an empty list, because the first goal is read next.
            ASSERT_TRUE(l.missionList.size() >= 1 && l.missionList.size() <= 3) << at;
            // The first goal is the kill quota, and its reward caps the consolation coins above 50.
            const CampaignMission& quota = l.missionList[0];
            EXPECT_EQ(quota.cType, Campaign_Mission_Type::Kill) << at;
            EXPECT_GT(quota.rAmount, 50) << at;
            // The enemies at the start must fit within the kills asked for, so a quota of 5 allows
            // 1 to 5 of them.
            EXPECT_TRUE(l.startEnemies >= 1 && l.startEnemies <= quota.mAmount) << at;
            std::set<int> levelKinds;
            for (const CampaignMission& m : l.missionList) {
                kinds.insert(static_cast<int>(m.cType));
                // This set is new for each level, while kinds gathers over the whole campaign for
                // the final check.
                EXPECT_TRUE(levelKinds.insert(static_cast<int>(m.cType)).second) << at << ": a goal kind twice";
                EXPECT_TRUE(m.rType == 0 || m.rType == 1) << at << ": rewards are coins or diamonds";
                EXPECT_GT(m.rAmount, 0) << at;
                EXPECT_GT(m.mAmount, 0) << at;
                // Keeps the other goals within reach of the quota. With 10 kills asked, at most 10
                // may have to be headshots or skill kills.
                switch (m.cType) {
                    case Campaign_Mission_Type::Headshot:
                    case Campaign_Mission_Type::Skill_Kill: EXPECT_LE(m.mAmount, quota.mAmount) << at; break;
                    // A streak takes two kills, so a quota of 10 leaves room for 5 at most.
                    case Campaign_Mission_Type::KillStreak: EXPECT_LE(m.mAmount, quota.mAmount / 2) << at; break;
                    // More arrows than kills, so that at least one shot may miss.
                    case Campaign_Mission_Type::Arrow: EXPECT_GT(m.mAmount, quota.mAmount) << at; break;
                    // Allows at least 10 for each kill: a quota of 6 needs 60 or more.
                    case Campaign_Mission_Type::Time: EXPECT_GE(m.mAmount, 10 * quota.mAmount) << at; break;
                    default: break;
                }
            }
        }
    }
    // The kinds are counted over all levels, so a kind need not appear in each world.
    EXPECT_EQ(kinds.size(), 7u) << "every goal kind is used";
}

TEST_F(Content, TipsForTheLoadingPanel) {
    // Asserted first, because the next line reads the first tip.
    ASSERT_GE(data_->tipPool.size(), 12u);
    std::string first = data_->tipPool[0];
    // Lower-cased so that the word is found however it is capitalised; the unsigned character is
    // needed for tolower as it is for isalpha.
    std::transform(first.begin(), first.end(), first.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(first.find("survival"), std::string::npos);
}

}  // namespace
}  // namespace nockout
