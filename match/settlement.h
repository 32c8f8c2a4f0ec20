#pragma once
// What a finished campaign or survival match earns, apart from the results screen that shows it:
// a pure calculation from what the match did (its random rolls through `SettlementDice`), then one
// payment that writes every count of it in one store transaction, so a settlement is never paid
// in half.
#include <cstdint>
#include <vector>

#include "data/campaign.h"

namespace nockout {

// The settlement's rolls: a whole number from [lo, hi).
class SettlementDice {
public:
    virtual ~SettlementDice() = default;
    virtual int Range(int lo, int hi) = 0;
};

// The game's random stream.
class GameSettlementDice final : public SettlementDice {
public:
    int Range(int lo, int hi) override;
};

// What the player's fighter did in the match.
struct MatchPlay {
    bool win = false;
    bool hasPlayer = false;
    int kills = 0, headshots = 0;
    float bonusGold = 1;  // the gold multiplier of the player's equipment
};

struct CampaignEarnings {
    int coins = 0, diamonds = 0;
    int stars = 0;                   // goals met
    std::vector<bool> goalMet;       // per goal of the level
    std::vector<int> goalPrize;      // the prize each goal shows (40 % of it on a replay)
    int videoMultiple = 1;           // the "COINS xN" of the rewarded video
};

// The wheel's value of a campaign win: the level index in worlds 0 to 3, the index + 20 after.
[[nodiscard]] int CampaignWheelLevel(int world, int level) noexcept;

// A campaign match: each goal met on a win pays its coins or diamonds and a star; the headshots
// of a win are diamonds; a loss gets a consolation in coins from [50, the first goal's prize); the
// coins take the equipment's bonus, and only 40 % of them on a replay of a level with a star. The
// rolls: the consolation (a loss only), then the video multiple from [3, 10).
[[nodiscard]] CampaignEarnings CalculateCampaignEarnings(const Level& level, const MatchPlay& play,
                                                        const std::vector<int>& playedPerGoal, bool replayed,
                                                        SettlementDice& dice);

struct SurvivalEarnings {
    int64_t coins = 0;
    int diamonds = 0;
    int videoMultiple = 1;
};

// A survival match: the mode's gold reward, the headshots of a win as diamonds, then the video
// multiple from [3, 10).
[[nodiscard]] SurvivalEarnings CalculateSurvivalEarnings(const MatchPlay& play, int64_t goldReward, SettlementDice& dice);

// The payments, each in one store transaction: on a win 2 energy and a win counted; the
// lifetime kills and headshots; the coins and diamonds through the wallet; then the campaign's
// stars and its next level, or the survival level raised (not after a try match).
void PayCampaign(const MatchPlay& play, const CampaignEarnings& e, int world, int level);
void PaySurvival(const MatchPlay& play, const SurvivalEarnings& e, bool tryMatch);

}  // namespace nockout
