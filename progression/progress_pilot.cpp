/*
 * Plays the part of a player between matches: it claims what is due, opens chests, forges, equips
 * and upgrades, and drives a simulated clock of one play session per day. The pilot keeps no copy
 * of the profile. Its steps read and write the shared stores behind PlayerData, InventorySystem,
 * Wallet and the chest timers, so each step sees what the one before it left. Dates and timers
 * follow the device clock, which PilotClock overrides while it runs. Chest openings here go
 * through OpenChest, whose caller supplies the payment, and lines of text go out through the
 * optional say callback.
 */
#include "progression/progress_pilot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "data/wallet.h"
#include "platform/core/local_clock.h"
#include "progression/chests.h"
#include "progression/daily_mission.h"
#include "progression/daily_screens.h"
#include "progression/purchase_panel.h"

namespace nockout {

// --- The clock ---

namespace {

// Monday 7 January 2030, the first evening of play: later than any real date a profile was
// made on, so no stored day or time lies ahead of the clock.
constexpr nk::LocalDateTime kFirstDay{2030, 1, 7, PilotClock::kSessionHour, 0, 0};

}  // namespace

// day_ counts from 1, so day 1 adds nothing to the first evening. On day 3 with 90 seconds played,
// this gives 9 January 2030, a minute and a half past the session hour.
int64_t PilotClock::NowTicks() const noexcept {
    const int64_t start = nk::LocalClock::ToTicks(kFirstDay) + int64_t{day_ - 1} * nk::kTicksPerDay;
    return start + static_cast<int64_t>(std::llround(session_ * static_cast<double>(nk::kTicksPerSecond)));
}

// The override reaches everything that reads LocalClock, so it is set only while running. A
// stopped clock can still be passed forward without disturbing the device time.
void PilotClock::set_device_clock() const {
    if (running_) nk::LocalClock::SetNowForTesting(NowTicks());
}

// The counters are not reset here, so starting after a stop resumes at the same simulated day and
// second.
void PilotClock::Start() {
    running_ = true;
    set_device_clock();
}

void PilotClock::Stop() {
    running_ = false;
    nk::LocalClock::SetNowForTesting(std::nullopt);
}

// Returns true when this step ended the session and moved on to the next day. The negated
// comparison turns away NaN as well as zero and negative steps, since either would spoil the
// running sums.
bool PilotClock::Pass(double seconds) {
    if (!(seconds > 0)) return false;
    played_ += seconds;
    session_ += seconds;
    bool nextDay = false;
    if (session_ >= static_cast<double>(kSessionSeconds)) {
        // The hour is up: the game is closed until tomorrow evening.
        day_ += 1;
        // Time beyond the end of the session is dropped, so one call moves at most one day. With
        // 10 seconds left, a step of 30 opens the next day at second 0, not 20, while played_
        // still counts all 30.
        session_ = 0;
        nextDay = true;
    }
    // This comes after the rollover, so the device clock takes the new day rather than a moment
    // past the end of the old one.
    set_device_clock();
    return nextDay;
}

// --- Figures ---

namespace {

// Returns null both for kinds that are not worn and for ids absent from the tables; callers must
// check. The result points at the shared template, which is why equipment_of copies it before
// setting a level.
const Equipment* template_of(const GameData& data, const InventoryItem& item) {
    switch (item.type) {
        case ItemType::Outfit: {
            const OutfitTemplate* t = data.GetStickmanTemplate(item.itemID, true);
            return t ? &t->equipment : nullptr;
        }
        case ItemType::Bow: {
            const BowTemplateData* t = data.GetBowTemplate(item.itemID);
            return t ? &t->equipment : nullptr;
        }
        case ItemType::Jewel: {
            const JewelTemplateData* t = data.GetJewelTemplate(item.itemID);
            return t ? &t->equipment : nullptr;
        }
        default: return nullptr;
    }
}

// Price, health and damage are asked of this copy, so they reflect the item's own level and not
// the template's.
std::optional<Equipment> equipment_of(const GameData& data, const InventoryItem& item) {
    const Equipment* t = template_of(data, item);
    if (!t) return std::nullopt;
    Equipment e = *t;
    e.Level = item.level;
    return e;
}

const char* kind_word(ItemType t) {
    switch (t) {
        case ItemType::Outfit: return "outfit";
        case ItemType::Bow: return "bow";
        case ItemType::Jewel: return "jewel";
        default: return "item";
    }
}

// Levels are stored from 0 and told from 1, so a stored 4 reads as "level 5". Without a template
// the name and stars are simply left out.
std::string item_text(const GameData& data, const InventoryItem& item) {
    const Equipment* t = template_of(data, item);
    std::string s = std::string(kind_word(item.type)) + " " + std::to_string(item.itemID);
    if (t) s += " " + t->EquipmentName + " (" + std::to_string(t->Rank) + " stars)";
    return s + " level " + std::to_string(item.level + 1);
}

std::string reward_text(const GameData& data, const ChestReward& r) {
    switch (r.type) {
        case ItemType::Gold: return std::to_string(r.amount) + " coins";
        case ItemType::Diamond: return std::to_string(r.amount) + " diamonds";
        case ItemType::ManaPotion: return std::to_string(r.amount) + " mana potions";
        // A drawn item is not looked up in the inventory; a temporary one at level 0 is built just
        // for its wording.
        default: return item_text(data, InventoryItem(0, r.type, r.id, 0));
    }
}

// Anything that is not an outfit or a bow is taken as a jewel, so pass only the kinds in kKinds.
// The same holds for set_using_id.
int32_t using_id(ItemType t) {
    switch (t) {
        case ItemType::Outfit: return PlayerData::UsingOutfitUniqueID();
        case ItemType::Bow: return PlayerData::UsingBowUniqueID();
        default: return PlayerData::UsingJewelUniqueID();
    }
}

void set_using_id(ItemType t, int32_t id) {
    switch (t) {
        case ItemType::Outfit: PlayerData::SetUsingOutfitUniqueID(id); break;
        case ItemType::Bow: PlayerData::SetUsingBowUniqueID(id); break;
        default: PlayerData::SetUsingJewelUniqueID(id); break;
    }
}

// Returns copies, so the list is a snapshot. After a forge or an upgrade it must be fetched again.
std::vector<InventoryItem> owned(ItemType t) {
    std::vector<InventoryItem> out;
    for (int32_t i = 0; i < InventorySystem::GetInventorySize(); ++i)
        if (auto it = InventorySystem::GetInventoryItemByOrder(i); it && it->type == t) out.push_back(*it);
    return out;
}

// The worn item of a kind; the first owned one when the stored id names nothing.
std::optional<InventoryItem> worn(ItemType t) {
    // The type is checked too, so a stored id that names an item of another kind falls through to
    // the first owned one. The item returned may then differ from the stored id, a case EquipBest
    // writes back.
    if (auto it = InventorySystem::GetInventoryItemByID(using_id(t)); it && it->type == t) return it;
    auto all = owned(t);
    if (all.empty()) return std::nullopt;
    return all.front();
}

constexpr ItemType kKinds[] = {ItemType::Outfit, ItemType::Bow, ItemType::Jewel};

// The first loadout (unique ids 0, 1 and 2) is never listed in the armory nor shown in its
// tiles, so a player never opens its detail panel and can never upgrade it.
bool upgradable(const InventoryItem& it) { return it.uniqueID >= 3; }

}  // namespace

// Health is the base for the outfit's level plus what each of the three pieces adds; damage comes
// from the pieces alone. With a base of 100 and pieces adding 20, 0 and 5, health is 125. A piece
// without a template adds nothing.
LoadoutFigures FiguresOf(const GameData& data, const InventoryItem& outfit, const InventoryItem& bow,
                         const InventoryItem& jewel) {
    LoadoutFigures f;
    const auto o = equipment_of(data, outfit), b = equipment_of(data, bow), j = equipment_of(data, jewel);
    f.health = data.GetPlayerHealth(outfit.level);
    for (const auto& e : {o, b, j}) {
        if (!e) continue;
        f.health += e->Health();
        f.damage += e->Damage();
    }
    return f;
}

LoadoutFigures WornFigures(const GameData& data) {
    const auto o = worn(ItemType::Outfit), b = worn(ItemType::Bow), j = worn(ItemType::Jewel);
    if (!o || !b || !j) return {};
    return FiguresOf(data, *o, *b, *j);
}

// --- Spending ---

bool ProgressPilot::OpenChest(const GameData& data, int32_t kind, const std::string& why,
                              const std::function<void(const std::string&)>& say, const ChestPayment& pay) {
    const char* names[] = {"common", "rare", "epic"};
    const std::vector<ChestReward> rewards = DrawChest(kind, SetupChestRate(), data);
    // The price and the rewards are one settlement, as in the shop.
    if (!SettleChest(rewards, pay)) return false;
    // The clamp only keeps the name lookup inside its array; the draw above gets the kind as
    // given. The line is built after the settlement, so a refused payment is never reported as an
    // opened chest.
    std::string line = why + ": " + names[std::clamp(kind, 0, 2)] + " chest:";
    for (size_t i = 0; i < rewards.size(); ++i) line += (i ? ", " : " ") + reward_text(data, rewards[i]);
    if (say) say(line);
    return true;
}

namespace {

// Today's reward, doubled or plain, with its line.
void pay_daily_reward(const GameData& data, bool doubled, const std::function<void(const std::string&)>& say) {
    std::vector<int32_t> prize;
    std::string label;
    DailyRewardUI::LoadPrizes(prize, label);
    // PayToday pays the day held in this shared field, so it must be loaded from the record first.
    // The day number is also taken now, because the payment moves the cycle on; index 0 is told as
    // day 1.
    DailyRewardUI::checkOrder = PlayerData::GetDailyRewardRecord().nextIndex;
    const int day = DailyRewardUI::checkOrder + 1;
    // Balances from before the claim let the line report what actually arrived, doubled or not,
    // without working out the prize again.
    const int64_t coins = PlayerData::Coin(), diamonds = PlayerData::Diamond();
    std::string chestLine;
    auto openChest = [&](int32_t kind, const ChestPayment& claim) {
        // The chest opens inside PayToday, before the day's own line exists. Its text is held back
        // so that the day is told first and the chest after it.
        return ProgressPilot::OpenChest(data, kind, "daily reward", [&chestLine](const std::string& l) { chestLine = l; },
                                        claim);
    };
    if (!DailyRewardUI::PayToday(prize, doubled, openChest)) return;
    if (say) {
        std::string line = "daily reward day " + std::to_string(day) + (doubled ? " doubled by a video" : "") + ":";
        if (PlayerData::Coin() != coins) line += " +" + std::to_string(PlayerData::Coin() - coins) + " coins";
        if (PlayerData::Diamond() != diamonds) line += " +" + std::to_string(PlayerData::Diamond() - diamonds) + " diamonds";
        line += ", energy full";
        say(line);
    }
    if (say && !chestLine.empty()) say(chestLine);
}

}  // namespace

// Nothing is paid here: each offer carries an action for the caller to run once its video is
// watched. The actions keep a pointer to data, which must outlive them, but their own copy of say.
std::vector<VideoOffer> ProgressPilot::VideoOffers(const GameData& data) const {
    std::vector<VideoOffer> offers;
    const GameData* d = &data;
    auto tell = say;
    if (DailyRewardUI::Claimable())
        offers.push_back({"daily reward doubled", [d, tell] {
                              // Checked again when the action runs, since the day's reward may
                              // have been claimed after the list was made.
                              if (DailyRewardUI::Claimable()) pay_daily_reward(*d, true, tell);
                          }});
    // One offer for each video left, so three left give three entries. Whether a payment still
    // goes through is decided when its action runs, and only a successful one is told.
    for (int32_t i = 0; i < PlayerData::NumVideoCoinLeft(); ++i)
        offers.push_back({"shop coins", [tell] {
                              if (PurchasePanelUI::PayCoinVideo() && tell)
                                  tell("shop video: +" + std::to_string(PurchasePanelUI::kVideoCoins) + " coins");
                          }});
    for (int32_t i = 0; i < PlayerData::NumVideoDiamondLeft(); ++i)
        offers.push_back({"shop diamonds", [tell] {
                              if (PurchasePanelUI::PayDiamondVideo() && tell)
                                  tell("shop video: +" + std::to_string(PurchasePanelUI::kVideoDiamonds) + " diamonds");
                          }});
    return offers;
}

int ProgressPilot::ClaimDailyReward(const GameData& data) {
    if (!DailyRewardUI::Claimable()) return 0;
    pay_daily_reward(data, false, say);
    return 1;
}

int ProgressPilot::ClaimMissions(const GameData& data) {
    DailyMissionController* c = MissionController();
    if (!c) return 0;
    // A new day brings a new list, as the game's start would draw it.
    if (nk::LocalClock::Today() > DailyMissionController::MissionDay()) c->Start();
    int n = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(c->todayMissions.size()); ++i) {
        const DailyMission& m = c->todayMissions[static_cast<size_t>(i)];
        if (!m.IsDone() || m.Collected()) continue;
        const int32_t coins = m.Reward();
        if (c->CollectPrize(i)) {
            ++n;
            if (say) say("mission claimed: " + m.Description() + ", +" + std::to_string(coins) + " coins");
        }
    }
    // Missions claimed in the loop above count here, so the last claim and the set's chest can
    // come in one call. The flag is set inside the payment, tying it to the chest's settlement,
    // and it stops a second chest for the same set.
    if (c->CountClaimed() == DailyMissionController::kMissionCount && !c->IsCollectAllMission()) {
        if (OpenChest(data, DailyMissionUI::SetChestKind(), "all missions done", say, [c] {
                c->SetIsCollectAllMission(true);
                return true;
            }))
            ++n;
    }
    return n;
}

int ProgressPilot::OpenFreeChests(const GameData& data) {
    int n = 0;
    for (int32_t kind : {kCommonChest, kRareChest, kEpicChest}) {
        const std::string last = kind == kCommonChest ? FreeOpenChestCounter::LastTimeCommonChest()
                                  : kind == kRareChest ? FreeOpenChestCounter::LastTimeRareChest()
                                                       : FreeOpenChestCounter::LastTimeEpicChest();
        // The shop starts the timers the first time it is shown.
        if (last == FreeOpenChestCounter::kDefault) {
            // A chest whose timer was never started is not opened in this pass. The next kind
            // reads its time afresh, after this call.
            FreeOpenChestCounter::SetTimeForFirstTime();
            continue;
        }
        if (FreeOpenChestCounter::GetTimeLeftChest(kind) > 0) continue;
        // Restarting the timer stands in for the price, so it happens as part of the settlement
        // instead of after it.
        if (!OpenChest(data, kind, "free chest", say, [kind] {
                FreeOpenChestCounter::SetNewTimeChest(kind);
                return true;
            }))
            continue;
        ++n;
    }
    return n;
}

int ProgressPilot::BuyChestsWithDiamonds(const GameData& data) {
    int n = 0;
    // Diamonds buy the best chest they can; each opening is its own purchase.
    for (;;) {
        // Read again each round, since the price has gone and the chest may have brought diamonds.
        // If an epic cost 100 and a rare 30, then 160 diamonds would buy one epic and two rares. A
        // refused opening ends the loop, which would otherwise retry on the same balance.
        const int64_t d = PlayerData::Diamond();
        if (d >= kEpicChestDiamonds) {
            if (!OpenChest(data, kEpicChest, "bought for " + std::to_string(kEpicChestDiamonds) + " diamonds", say,
                           [] { return Wallet::SpendQuietly(ItemType::Diamond, kEpicChestDiamonds); }))
                break;
        } else if (d >= kRareChestDiamonds) {
            if (!OpenChest(data, kRareChest, "bought for " + std::to_string(kRareChestDiamonds) + " diamonds", say,
                           [] { return Wallet::SpendQuietly(ItemType::Diamond, kRareChestDiamonds); }))
                break;
        } else {
            break;
        }
        ++n;
    }
    return n;
}

int ProgressPilot::BuyChestsWithCoins(const GameData& data) {
    int n = 0;
    // Coins go to upgrades first; a common chest only once every upgrade costs more than it, and
    // only while everything worn is of a rank the common chest gives. Past that its items are
    // below what is worn, and the player saves for the next upgrade instead (buying chests with
    // every 2,000 coins would leave no upgrade dearer than that ever paid for).
    int32_t chestTop = 0;
    // For equipment rows the amount is read as a rank, so this finds the highest rank a common
    // chest lists.
    for (const ChestOpenItem& row : SetupChestRate().commonRate)
        if (row.type == ItemType::Outfit || row.type == ItemType::Bow || row.type == ItemType::Jewel)
            chestTop = std::max(chestTop, row.amount);
    // Stays at the maximum when nothing worn can be upgraded, as with the first loadout. The price
    // test below then always passes and coins go to chests.
    int64_t cheapest = INT64_MAX;
    int32_t topRank = 0;
    for (ItemType t : kKinds)
        if (auto w = worn(t))
            if (auto e = equipment_of(data, *w)) {
                if (upgradable(*w)) cheapest = std::min(cheapest, e->Price());
                topRank = std::max(topRank, e->Rank);
            }
    // With a chest top of 2, a single worn item of rank 3 is enough to stop the buying.
    if (topRank > chestTop) return 0;
    // Nothing worn changes inside the loop, so the cheapest price need not be worked out again.
    // With chests at 2,000, a cheapest upgrade of 2,500 and 5,000 coins, two chests are bought; an
    // upgrade at exactly 2,000 blocks them.
    while (PlayerData::Coin() >= kCommonChestCoins && cheapest > kCommonChestCoins) {
        if (!OpenChest(data, kCommonChest, "bought for " + std::to_string(kCommonChestCoins) + " coins", say,
                       [] { return Wallet::SpendQuietly(ItemType::Gold, kCommonChestCoins); }))
            break;
        ++n;
    }
    return n;
}

int ProgressPilot::Forge(const GameData& data) {
    int n = 0;
    for (ItemType t : kKinds) {
        // Each success starts the kind over with fresh lists, because the forged item may complete
        // a trio of its own rank. Nine spares of rank 1 can become three of rank 2 and then one of
        // rank 3.
        for (bool again = true; again;) {
            again = false;
            // Spare items: neither worn nor of the first loadout (which the forge never takes).
            std::map<int32_t, std::vector<InventoryItem>> byRank;
            for (const InventoryItem& it : owned(t)) {
                if (it.uniqueID < 3 || it.uniqueID == using_id(t)) continue;
                const Equipment* e = template_of(data, it);
                if (e && e->Rank >= 1 && e->Rank < 5) byRank[e->Rank].push_back(it);
            }
            // The map is sorted by rank, so the lowest rank with three spares is tried first.
            for (auto& [rank, items] : byRank) {
                if (items.size() < 3) continue;
                // The highest levels go in: the forged item keeps the highest level consumed.
                std::sort(items.begin(), items.end(), [](const InventoryItem& a, const InventoryItem& b) {
                    return a.level > b.level;
                });
                int32_t best = 0;
                // The chance arrives as a fraction and is turned into a percentage, the scale of
                // kForgeMinChance and of the craft call: 0.4 becomes 40.
                const float chance =
                    InventorySystem::GetChanceToGetHigherItem({rank, rank, rank}, best) * 100.0f;
                if (chance < kForgeMinChance) continue;
                std::vector<int32_t> ids{items[0].uniqueID, items[1].uniqueID, items[2].uniqueID};
                auto made = InventorySystem::GetNewItemWithCraft(ids, chance, best + 1, t);
                if (!made) continue;
                if (say)
                    say("forged " + item_text(data, items[0]) + ", " + item_text(data, items[1]) + ", " +
                        item_text(data, items[2]) + " into " + item_text(data, *made));
                ++n;
                again = true;
                // The lists still hold the three consumed items, so they must not be used for
                // another forge.
                break;
            }
        }
    }
    return n;
}

int ProgressPilot::EquipBest(const GameData& data) {
    int n = 0;
    for (ItemType t : kKinds) {
        // Read again for each kind, so a bow is weighed beside the outfit just chosen, and a jewel
        // beside both.
        auto o = worn(ItemType::Outfit), b = worn(ItemType::Bow), j = worn(ItemType::Jewel);
        if (!o || !b || !j) return n;
        auto figures_with = [&](const InventoryItem& it) {
            return FiguresOf(data, t == ItemType::Outfit ? it : *o, t == ItemType::Bow ? it : *b,
                             t == ItemType::Jewel ? it : *j);
        };
        const InventoryItem current = t == ItemType::Outfit ? *o : t == ItemType::Bow ? *b : *j;
        const LoadoutFigures now = figures_with(current);
        InventoryItem pick = current;
        LoadoutFigures best = now;
        for (const InventoryItem& it : owned(t)) {
            const LoadoutFigures f = figures_with(it);
            // The small margin keeps rounding noise between equal items from causing a swap:
            // against a strength of 1000, a rival needs more than 1000.1. Each gain becomes the
            // new mark to beat.
            if (f.Strength() > best.Strength() * 1.0001f) {
                best = f;
                pick = it;
            }
        }
        // Skipped only if the stored id already names the pick. When worn fell back to the first
        // owned item, the id is written even though the pick is the same.
        if (pick.uniqueID == current.uniqueID && using_id(t) == current.uniqueID) continue;
        set_using_id(t, pick.uniqueID);
        ++n;
        if (say)
            say("equipped " + item_text(data, pick) + ": HP " + std::to_string(std::lround(now.health)) + " -> " +
                std::to_string(std::lround(best.health)) + ", DMG " + std::to_string(std::lround(now.damage)) +
                " -> " + std::to_string(std::lround(best.damage)));
    }
    return n;
}

// Buys one level at a time and compares prices again after each. With prices of 300, 500 and 900
// and 1,000 coins, the first purchase costs 300, and that item's new price then competes with the
// other two.
int ProgressPilot::Upgrade(const GameData& data) {
    int n = 0;
    for (;;) {
        // The worn item whose upgrade is cheapest, while the coins pay for it.
        std::optional<InventoryItem> pick;
        int64_t price = INT64_MAX;
        for (ItemType t : kKinds) {
            auto w = worn(t);
            if (!w || !upgradable(*w)) continue;
            auto e = equipment_of(data, *w);
            if (e && e->Price() < price) {
                price = e->Price();
                pick = w;
            }
        }
        // A price of zero or less also ends the loop, since it would use up no coins and could
        // repeat without end.
        if (!pick || price > PlayerData::Coin() || price <= 0) break;
        if (!Wallet::SpendQuietly(ItemType::Gold, price)) break;
        InventorySystem::ModifyItem(pick->uniqueID, pick->level + 1);
        ++n;
        // pick is the copy from before the upgrade, so its text shows the old level. Stored level
        // 0 reads "level 1" and the new one is 0 + 2, "level 2".
        if (say) say("upgraded " + item_text(data, *pick) + " to level " + std::to_string(pick->level + 2) +
                     " for " + std::to_string(price) + " coins");
    }
    return n;
}

// The order matters: claims and chests bring in money and items first, forging comes before
// equipping so its results can be worn, and equipping before upgrading so coins go into the pieces
// kept. Coin chests come last, judged by the upgrade prices that remain. The result counts the
// actions reported by the steps.
int ProgressPilot::BetweenMatches(const GameData& data) {
    int n = 0;
    n += ClaimDailyReward(data);
    n += ClaimMissions(data);
    n += OpenFreeChests(data);
    n += BuyChestsWithDiamonds(data);
    n += Forge(data);
    n += EquipBest(data);
    n += Upgrade(data);
    n += BuyChestsWithCoins(data);
    // What the coin chests brought is worn at once if it is better.
    if (n > 0) n += Forge(data) + EquipBest(data);
    return n;
}

}  // namespace nockout
