/*
 * Turns the outcome of a finished match into earnings, then writes them to the player's profile as
 * a separate step. The Calculate functions change no stored data: they take the facts of the match
 * and draw random numbers only from the dice passed in, so scripted dice give repeatable results.
 * The Pay functions take that result, roll nothing, and put the shared counts, the wallet and the
 * progress inside one Atomically block. Nothing here remembers a payment, so each result is to be
 * paid once.
 */
#include "match/settlement.h"

#include "data/game_utils.h"
#include "data/player_data.h"
#include "data/types.h"
#include "data/wallet.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace nockout {

namespace {

// The counts every settled match writes: the energy and the win of a win, the lifetime kills
// and headshots.
void pay_match(const MatchPlay& play, bool raiseSurvivalLevel = false) {
    if (play.win) {
        PlayerData::SetEnergy(PlayerData::Energy() + 2);
        if (raiseSurvivalLevel) PlayerData::SetLevelSurvival(PlayerData::LevelSurvival() + 1);
        PlayerData::SetPlayerTotalWins(PlayerData::PlayerTotalWins() + 1);
    }
    PlayerData::SetPlayerTotalKills(PlayerData::PlayerTotalKills() + play.kills);
    PlayerData::SetPlayerTotalHeadshots(PlayerData::PlayerTotalHeadshots() + play.headshots);
}

}  // namespace

int GameSettlementDice::Range(int lo, int hi) { return nk::rng().Range(lo, hi); }

// World 3, level 5 gives 5, while world 4, level 5 gives 25.
int CampaignWheelLevel(int world, int level) noexcept { return world <= 3 ? level : level + 20; }

CampaignEarnings CalculateCampaignEarnings(const Level& lv, const MatchPlay& play, const std::vector<int>& played,
                                           bool replayed, SettlementDice& dice) {
    CampaignEarnings e;
    if (play.win) e.diamonds = play.headshots;
    int goalGold = 0;
    for (size_t i = 0; i < lv.missionList.size(); ++i) {
        const CampaignMission& g = lv.missionList[i];
        // A loss, a missing player or a goal with no entry in `played` leaves the goal unmet, so a
        // short `played` is not read past its end.
        const bool met = play.win && play.hasPlayer && i < played.size() && g.IsMissionCompleted(played[i]);
        e.goalMet.push_back(met);
        if (met) {
            if (g.rType == static_cast<int>(ItemType::Diamond)) e.diamonds += g.rAmount;
            else if (g.rType == static_cast<int>(ItemType::Gold)) goalGold += g.rAmount;
            e.stars += 1;
        }
        e.goalPrize.push_back(replayed ? nk::RoundToInt(static_cast<float>(g.rAmount) * 0.4f) : g.rAmount);
    }
    // A win draws nothing here, so its only roll is the video multiple; a loss uses up one roll
    // before that.
    const int base = play.win ? goalGold : dice.Range(50, lv.missionList.empty() ? 50 : lv.missionList[0].rAmount);
    // A replay rounds twice: a base of 120 with a bonus of 1.5 gives 180, then 72.
    int coins = nk::RoundToInt(static_cast<float>(base) * play.bonusGold);
    if (replayed) coins = nk::RoundToInt(static_cast<float>(coins) * 0.4f);
    e.coins = coins;
    e.videoMultiple = dice.Range(3, 10);
    return e;
}

SurvivalEarnings CalculateSurvivalEarnings(const MatchPlay& play, int64_t goldReward, SettlementDice& dice) {
    SurvivalEarnings e;
    e.coins = goldReward;
    e.diamonds = play.win ? play.headshots : 0;
    e.videoMultiple = dice.Range(3, 10);
    return e;
}

void PayCampaign(const MatchPlay& play, const CampaignEarnings& e, int world, int level) {
    nk::store().Atomically([&] {
        pay_match(play);
        Wallet::Earn(ItemType::Gold, e.coins);
        Wallet::Earn(ItemType::Diamond, e.diamonds);
        // The stars kept, the next level opened.
        if (play.win) {
            // The search for the next level works on copies, so `world` and `level` still name the
            // level just won when its stars are stored.
            int nw = world, nl = level;
            const bool hasNext = GameUtils::GetNextWorld(nw, nl);
            PlayerData::UpdateCampaignProgress(world, level, e.stars);
            if (hasNext) PlayerData::UpdateCampaignProgress(nw, nl, 0);
        }
    });
}

void PaySurvival(const MatchPlay& play, const SurvivalEarnings& e, bool tryMatch) {
    nk::store().Atomically([&] {
        pay_match(play, !tryMatch);
        Wallet::Earn(ItemType::Gold, e.coins);
        Wallet::Earn(ItemType::Diamond, e.diamonds);
    });
}

}  // namespace nockout
