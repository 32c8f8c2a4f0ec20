/*
 * Draws chest contents from weighted tables, hands them to the player and times the free chests.
 * DrawChest only picks rewards; SettleChest takes the payment and then grants the list through the
 * wallet, potion count and inventory. The free-chest times live in the store as text, and a small
 * per-thread cache spares the countdown from parsing them on each call. Code here that writes a
 * time must also forget its cached copy.
 */
#include "progression/chests.h"

#include <atomic>

#include <cstdio>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "data/settlement.h"
#include "data/stored_text.h"
#include "data/text_format.h"
#include "data/wallet.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace nockout {

ChestRates SetupChestRate() {
    using T = ItemType;
    ChestRates r;
    // Each row is type, amount and chance; for bows, outfits and jewels the amount is a rank. The
    // chances of each of the three tables add up to 1000, the range of the roll, so keep that sum
    // when changing a row.
    r.commonRate = {{T::Gold, 100, 300},  {T::Gold, 200, 200},  {T::Gold, 300, 100}, {T::Gold, 400, 40},
                    {T::Bow, 1, 80},      {T::Bow, 2, 40},      {T::Outfit, 1, 80},  {T::Outfit, 2, 40},
                    {T::Jewel, 1, 80},    {T::Jewel, 2, 40}};
    r.rareRate = {{T::Gold, 400, 300},    {T::ManaPotion, 2, 200}, {T::Gold, 1000, 100}, {T::Diamond, 20, 40},
                  {T::Bow, 2, 60},        {T::Bow, 3, 40},         {T::Bow, 4, 20},      {T::Outfit, 2, 60},
                  {T::Outfit, 3, 40},     {T::Outfit, 4, 20},      {T::Jewel, 2, 60},    {T::Jewel, 3, 40},
                  {T::Jewel, 4, 20}};
    r.epicRate = {{T::Gold, 800, 250},    {T::ManaPotion, 5, 200}, {T::Gold, 2100, 110}, {T::Diamond, 40, 50},
                  {T::Bow, 3, 85},        {T::Bow, 4, 40},         {T::Bow, 5, 5},       {T::Outfit, 3, 85},
                  {T::Outfit, 4, 40},     {T::Outfit, 5, 5},       {T::Jewel, 3, 85},    {T::Jewel, 4, 40},
                  {T::Jewel, 5, 5}};
    return r;
}

int ChestRowForRoll(const std::vector<ChestOpenItem>& rate, int roll) {
    int sum = 0;
    for (size_t i = 0; i < rate.size(); ++i) {
        // Each row covers the rolls from the previous sum up to its own. In the common table the
        // sums run 300, 500, 600, 640, 720, so roll 650 gives row 4, a rank 1 bow. A roll at or
        // past the total, or an empty table, gives -1.
        sum += rate[i].chance;
        if (roll < sum) return static_cast<int>(i);
    }
    return -1;
}

namespace {

int32_t randomItemOfRank(ItemType type, int32_t rank, const GameData& gd) {
    switch (type) {
        case ItemType::Bow: return gd.GetRandomBowIDByRank(rank);
        case ItemType::Outfit: return gd.GetRandomStickmanIDByRank(rank, true);
        case ItemType::Jewel: return gd.GetRandomJewelIDByRank(rank);
        default: return 0;
    }
}

}  // namespace

ChestReward GetOneChestReward(const std::vector<ChestOpenItem>& rate, const GameData& gd) {
    const int row = ChestRowForRoll(rate, nk::rng().Range(0, 1000));
    // Reached only when a table's chances add up to less than the roll's range; the reward is then
    // zero gold.
    if (row < 0) return {ItemType::Gold, 0, 0};
    const ChestOpenItem& item = rate[static_cast<size_t>(row)];
    ChestReward reward(item.type, 0, 0);
    switch (item.type) {
        case ItemType::Outfit:
        case ItemType::Bow:
        // The amount column is read as a rank here and the reward's own amount stays 0; for
        // currencies the id stays 0 instead.
        case ItemType::Jewel: reward.id = randomItemOfRank(item.type, item.amount, gd); break;
        case ItemType::Gold:
        case ItemType::Diamond:
        case ItemType::ManaPotion: reward.amount = item.amount; break;
    }
    return reward;
}

std::vector<ChestReward> DrawChest(int32_t id, const ChestRates& rates, const GameData& gd) {
    const std::vector<ChestOpenItem>* table = nullptr;
    int n = 0;
    switch (id) {
        // The upper end of Range is exclusive: a common chest holds 1 to 3 rewards, a rare one 2
        // to 4 and an epic one 3 to 5.
        case kCommonChest: table = &rates.commonRate; n = nk::rng().Range(1, 4); break;
        case kRareChest: table = &rates.rareRate; n = nk::rng().Range(2, 5); break;
        case kEpicChest: table = &rates.epicRate; n = nk::rng().Range(3, 6); break;
        default: return {};
    }
    std::vector<ChestReward> rewards(static_cast<size_t>(n));
    // The chest id itself serves as the count, so renumbering the chest constants would change the
    // guarantees. Each chest's smallest draw is larger than its count, which leaves at least one
    // reward to the table.
    const int guaranteed = id;  // rare: one rank-3 item first, epic: two
    for (int i = 0; i < guaranteed && i < n; ++i) {
        static constexpr ItemType kinds[] = {ItemType::Bow, ItemType::Outfit, ItemType::Jewel};
        const ItemType kind = kinds[nk::rng().Range(0, 3)];
        rewards[static_cast<size_t>(i)] = ChestReward(kind, randomItemOfRank(kind, 3, gd), 0);
    }
    for (int i = guaranteed; i < n; ++i) rewards[static_cast<size_t>(i)] = GetOneChestReward(*table, gd);
    return rewards;
}

bool GrantChestReward(const ChestReward& r) {
    switch (r.type) {
        case ItemType::Gold:
        case ItemType::Diamond: Wallet::Earn(r.type, r.amount); return true;
        case ItemType::ManaPotion: PlayerData::SetManaPotion(PlayerData::ManaPotion() + r.amount); return true;
        case ItemType::Outfit:
        case ItemType::Bow:
        case ItemType::Jewel:
            // The inventory can refuse an item; the false result keeps it out of the count in
            // GrantChestRewards, and the remaining rewards are still tried.
            if (InventorySystem::AddItem(r.type, r.id, 0)) return true;
            nk::log_warning("reward item " + std::to_string(r.id) + " not added: the inventory refused it");
            return false;
    }
    return false;
}

int GrantChestRewards(const std::vector<ChestReward>& rewards) {
    int granted = 0;
    for (const ChestReward& r : rewards) granted += GrantChestReward(r) ? 1 : 0;
    return granted;
}

bool SettleChest(const std::vector<ChestReward>& rewards, const ChestPayment& pay, int* granted) {
    return Settle([&] {
        // Payment comes first, and a failed one ends the settlement with nothing granted. An empty
        // pay means there is nothing to charge.
        if (pay && !pay()) return false;
        const int n = GrantChestRewards(rewards);
        // A refused item lowers this count but does not make the settlement fail, so a caller that
        // cares compares it with rewards.size(). It is not written when payment fails.
        if (granted) *granted = n;
        return true;
    });
}

// ---------------------------------------------------------------------------------------------

namespace {

const std::string& keyFor(int32_t id) {
    if (id == kCommonChest) return FreeOpenChestCounter::kCommonKey;
    if (id == kRareChest) return FreeOpenChestCounter::kRareKey;
    // Every other id falls through to the epic key; rememberedFor and IntervalDays follow the same
    // rule, and the three must agree.
    return FreeOpenChestCounter::kEpicKey;
}

// The free chests' last opening times, read once and remembered: the shop's countdown asks for
// them every second, in the middle of a match too. A write through the counter forgets them.
struct RememberedTicks {
    // Holds the store epoch at which ticks was read; 0 marks the slot as forgotten.
    std::atomic<uint64_t> epoch{0};
    std::atomic<int64_t> ticks{0};
};
thread_local RememberedTicks g_ticks[3];  // per thread, as the store they read is the thread's

RememberedTicks& rememberedFor(int32_t id) {
    if (id == kCommonChest) return g_ticks[0];
    if (id == kRareChest) return g_ticks[1];
    return g_ticks[2];
}

void forgetTicks(const std::string& key) {
    for (int32_t id : {kCommonChest, kRareChest, kEpicChest})
        if (keyFor(id) == key) rememberedFor(id).epoch.store(0, std::memory_order_release);
}

int64_t storedTicks(int32_t id) {
    RememberedTicks& r = rememberedFor(id);
    // Taken before the read: if the epoch moves on while the text is parsed, the slot keeps the
    // older number and the next call reads again.
    const uint64_t e = nk::store_epoch();
    if (r.epoch.load(std::memory_order_acquire) == e) return r.ticks.load(std::memory_order_relaxed);
    const int64_t t = stored_text::Parse<int64_t>(keyFor(id), FreeOpenChestCounter::kDefault,
                                                  [](const std::string& t) { return text::ParseInt64(t); });
    // The ticks go in before the epoch, whose release store pairs with the acquire load above, so
    // a matching epoch guarantees that its ticks are visible.
    r.ticks.store(t, std::memory_order_relaxed);
    r.epoch.store(e, std::memory_order_release);
    return t;
}

}  // namespace

std::string FreeOpenChestCounter::LastTimeCommonChest() { return stored_text::Read(kCommonKey, kDefault); }
void FreeOpenChestCounter::SetLastTimeCommonChest(const std::string& v) {
    nk::store().SetString(kCommonKey, v);
    // Without this, storedTicks would go on returning the old time for as long as the epoch stayed
    // the same.
    forgetTicks(kCommonKey);
}
std::string FreeOpenChestCounter::LastTimeRareChest() { return stored_text::Read(kRareKey, kDefault); }
void FreeOpenChestCounter::SetLastTimeRareChest(const std::string& v) {
    nk::store().SetString(kRareKey, v);
    forgetTicks(kRareKey);
}
std::string FreeOpenChestCounter::LastTimeEpicChest() { return stored_text::Read(kEpicKey, kDefault); }
void FreeOpenChestCounter::SetLastTimeEpicChest(const std::string& v) {
    nk::store().SetString(kEpicKey, v);
    forgetTicks(kEpicKey);
}

int32_t FreeOpenChestCounter::IntervalDays(int32_t id) {
    if (id == kCommonChest) return 1;
    if (id == kRareChest) return 3;
    return 7;
}

int64_t FreeOpenChestCounter::GetTimeLeftChest(int32_t id) {
    // A damaged timer far out in either direction gives the nearest end of the range, not a wrap.
    const int64_t due = nk::SaturatingAdd(storedTicks(id), int64_t{IntervalDays(id)} * nk::kTicksPerDay);
    return nk::SaturatingSub(due, nk::LocalClock::NowTicks());
}

void FreeOpenChestCounter::SetNewTimeChest(int32_t id) {
    // Without this check an unknown id would overwrite the epic chest's time, since keyFor falls
    // back to that key.
    if (id != kCommonChest && id != kRareChest && id != kEpicChest) return;
    nk::store().SetString(keyFor(id), std::to_string(nk::LocalClock::NowTicks()));
    forgetTicks(keyFor(id));
}

void FreeOpenChestCounter::SetTimeForFirstTime() {
    // A negative time counts as not started, so the first free chest comes one full interval from
    // now. Times already set are left alone, and calling this again changes nothing.
    for (int32_t id : {kCommonChest, kRareChest, kEpicChest})
        if (storedTicks(id) < 0) SetNewTimeChest(id);
}

std::string FreeOpenChestCounter::TimerText(int64_t t) {
    if (t <= 0) return "Free Chest Ready!";
    // Whole seconds, rounded down, so the last fraction of a second reads 00:00:00. Hours are not
    // split into days: 90061 s prints as 25:01:01.
    const int64_t s = t / nk::kTicksPerSecond;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Free chest in: %02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

}  // namespace nockout
