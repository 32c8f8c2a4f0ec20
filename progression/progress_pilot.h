#pragma once
// The spending of a player between matches, for autoplayed campaign and survival runs: what is
// free is claimed, chests that can be paid are opened, the strongest owned items are worn, the
// worn ones upgraded and spare ones forged, as a sensible player would do with what the matches
// pay. The profile's clock is the game's own: it moves with the matches played, an hour a day.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/inventory_item.h"
#include "progression/chests.h"

namespace nockout {

class GameData;

// The clock of an autoplayed profile. It starts at 18:00 of a fixed day and moves forward only
// by the time the matches take (and the minutes spent waiting for energy). A player sits down for
// an hour a day: once the day's hour is used up, the clock jumps to 18:00 of the next day, as if
// the game had been closed until then. While it runs, the device's clock reads this one.
class PilotClock {
public:
    static constexpr int64_t kSessionSeconds = 3600;
    static constexpr int kSessionHour = 18;

    // Sets the device's clock to the first session's start.
    void Start();
    // The game is closed: the device's clock is the real one again.
    void Stop();
    // Playing (or waiting) for this many seconds; true when it moved on to the next day's session.
    bool Pass(double seconds);

    [[nodiscard]] int Day() const noexcept { return day_; }  // from 1
    [[nodiscard]] double PlayedSeconds() const noexcept { return played_; }
    [[nodiscard]] double SessionSeconds() const noexcept { return session_; }
    [[nodiscard]] int64_t NowTicks() const noexcept;

private:
    void set_device_clock() const;
    int day_ = 1;
    double session_ = 0;  // seconds used of today's hour
    double played_ = 0;   // seconds in all, waits included
    bool running_ = false;
};

// The loadout figures the armory shows: the fighter's health and damage with these three items.
struct LoadoutFigures {
    float health = 0, damage = 0;
    [[nodiscard]] float Strength() const noexcept { return health * damage; }
};
[[nodiscard]] LoadoutFigures FiguresOf(const GameData& data, const InventoryItem& outfit, const InventoryItem& bow,
                                       const InventoryItem& jewel);

// One rewarded video a player would watch now, and what it pays when it was watched to the end.
struct VideoOffer {
    std::string what;
    std::function<void()> pay;
};

// The figures of what the profile wears now (zero when an item in use is missing).
[[nodiscard]] LoadoutFigures WornFigures(const GameData& data);

class ProgressPilot {
public:
    // One line for every purchase, claim, equip, upgrade and forge.
    std::function<void(const std::string&)> say;

    // The videos worth watching before the menus are gone through: today's reward doubled and
    // the shop's coin and diamond videos while today's count lasts. The advertising service
    // pays a video a physics step after it closes, so they are watched one at a time by whoever
    // drives the frames; what a video pays is checked again when it pays.
    [[nodiscard]] std::vector<VideoOffer> VideoOffers(const GameData& data) const;

    // Everything else a player does in the menus between two matches, in this order: the daily
    // reward (plain, when no video doubled it) and the missions, free chests, chests bought with
    // diamonds, forging, equipping, upgrades, a common chest for coins no upgrade can use.
    // Returns the number of actions taken.
    int BetweenMatches(const GameData& data);

    // The parts, for tests.
    int ClaimDailyReward(const GameData& data);
    int ClaimMissions(const GameData& data);
    int OpenFreeChests(const GameData& data);
    int BuyChestsWithDiamonds(const GameData& data);
    int BuyChestsWithCoins(const GameData& data);
    int Forge(const GameData& data);
    int EquipBest(const GameData& data);
    int Upgrade(const GameData& data);
    // Draws one chest of this kind and settles `pay` (when given) with its rewards, with a line
    // of what came out; false when it could not be paid or saved.
    static bool OpenChest(const GameData& data, int32_t kind, const std::string& why,
                          const std::function<void(const std::string&)>& say, const ChestPayment& pay = {});

    static constexpr int32_t kForgeMinChance = 50;  // percent of a higher rank worth three items
};

}  // namespace nockout
