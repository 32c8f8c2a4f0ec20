#pragma once
// Chests: the weighted tables of the three kinds, the draw of one chest, granting what was drawn,
// and the free-chest timers kept in the settings store.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/types.h"

namespace nockout {

class GameData;

// Chest kinds.
inline constexpr int32_t kCommonChest = 0;
inline constexpr int32_t kRareChest = 1;
inline constexpr int32_t kEpicChest = 2;

// One row of a weighted table: for Gold, Diamond and ManaPotion `amount` is the quantity, for
// Outfit, Bow and Jewel the rank of the item drawn. `chance` is a weight out of 1000.
struct ChestOpenItem {
    ItemType type = ItemType::Gold;
    int32_t amount = 0;
    int32_t chance = 0;
    ChestOpenItem() = default;
    ChestOpenItem(ItemType t, int32_t a, int32_t c) : type(t), amount(a), chance(c) {}
};

// One reward: `id` names the item for Outfit, Bow and Jewel; `amount` counts the rest.
struct ChestReward {
    ItemType type = ItemType::Gold;
    int32_t id = 0;
    int32_t amount = 0;
    ChestReward() = default;
    ChestReward(ItemType t, int32_t i, int32_t a) : type(t), id(i), amount(a) {}
    friend bool operator==(const ChestReward&, const ChestReward&) = default;
};

struct ChestRates {
    std::vector<ChestOpenItem> commonRate, rareRate, epicRate;
};

// The three tables, in the row order the draw walks.
[[nodiscard]] ChestRates SetupChestRate();

// The row a roll in [0, 1000) lands on: the first whose running weight exceeds it; -1 for none.
[[nodiscard]] int ChestRowForRoll(const std::vector<ChestOpenItem>& appliedRate, int roll);
// One weighted draw; items are picked among the templates of the row's rank (player-side outfits).
[[nodiscard]] ChestReward GetOneChestReward(const std::vector<ChestOpenItem>& appliedRate, const GameData& gameData);
// A whole chest of kind `id`: 1-3 (common), 2-4 (rare, the first a rank-3 item) or 3-5 (epic, the
// first two rank-3 items) rewards; none for another kind.
[[nodiscard]] std::vector<ChestReward> DrawChest(int32_t id, const ChestRates& rates, const GameData& gameData);

// Adds one reward to the profile or the inventory (items at level 0). False when nothing was
// granted: an unknown type, or an item the inventory refused.
bool GrantChestReward(const ChestReward& reward);
// Grants every reward in order; the number granted.
int GrantChestRewards(const std::vector<ChestReward>& rewards);

// What a chest costs, taken inside the chest's settlement: coins or diamonds, a free chest's timer,
// a gift's flag. False when it cannot be paid (too few coins): then nothing at all is written.
using ChestPayment = std::function<bool()>;

// Pays for a chest and grants what it holds in one store transaction, before anything of it is
// shown: the payment and every reward are kept together, or none of them. A write that fails is
// told to the player (report_store_failure) and the inventory is read back from the store.
// True when the chest is paid and owned.
bool SettleChest(const std::vector<ChestReward>& rewards, const ChestPayment& pay, int* granted = nullptr);

// Shop prices of the chests.
inline constexpr int64_t kCommonChestCoins = 2000;
inline constexpr int64_t kRareChestDiamonds = 80;
inline constexpr int64_t kEpicChestDiamonds = 150;

// The free chest of each kind comes back 1, 3 and 7 days after the last free one was opened.
class FreeOpenChestCounter {
public:
    static inline const std::string kCommonKey = "LastTimeCommonChest";
    static inline const std::string kRareKey = "LastTimeRareChest";
    static inline const std::string kEpicKey = "LastTimeEpicChest";
    static inline const std::string kDefault = "-1";

    [[nodiscard]] static std::string LastTimeCommonChest();
    static void SetLastTimeCommonChest(const std::string& v);
    [[nodiscard]] static std::string LastTimeRareChest();
    static void SetLastTimeRareChest(const std::string& v);
    [[nodiscard]] static std::string LastTimeEpicChest();
    static void SetLastTimeEpicChest(const std::string& v);

    // Ticks until the kind's free chest is ready; zero or less means ready. Kinds other than 0
    // and 1 count as epic. Throws StoredDataError when the stored time does not read.
    [[nodiscard]] static int64_t GetTimeLeftChest(int32_t id);
    // Starts the kind's interval now; other kinds do nothing.
    static void SetNewTimeChest(int32_t id);
    // Starts every kind that has never been started.
    static void SetTimeForFirstTime();
    [[nodiscard]] static int32_t IntervalDays(int32_t id);
    // "Free Chest Ready!" or "Free chest in: HH:MM:SS" (hours past 24 are kept).
    [[nodiscard]] static std::string TimerText(int64_t ticksLeft);
};

}  // namespace nockout
