#pragma once
// The player's profile. It keeps no state of its own: every property reads or writes one key of
// the settings store when it is used, so every screen sees the same values at once.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/local_clock.h"

namespace nockout {

// The daily-reward record "year:month:day:next": the date of the last claim and the 0-based
// reward day the next claim gives.
struct DailyRewardRecord {
    nk::LocalDate date;
    int32_t nextIndex = 0;
};

// One entry of the campaign progress list: a campaign id and its best star count.
struct CampaignProgressEntry {
    int32_t id = 0;
    int32_t stars = 0;
    friend bool operator==(const CampaignProgressEntry&, const CampaignProgressEntry&) = default;
};

class PlayerData {
public:
    // (new total, change)
    static inline thread_local nk::Event<int64_t, int64_t> OnCoinChange;
    static inline thread_local nk::Event<int64_t, int64_t> OnDiamondChange;
    // (new energy, change)
    static inline thread_local nk::Event<int32_t, int32_t> OnEnergyChange;
    // music on
    static inline thread_local nk::Event<bool> OnMusicChange;

    // The reset deletes the whole profile; it reacts only while this is on (never for players).
    static inline thread_local bool DevelopmentShortcuts = false;

    // Counts kept as 32-bit floats in the store: a write rounds to the nearest float, a read
    // truncates toward zero, so whole numbers above 16,777,216 are not kept exactly.
    [[nodiscard]] static int64_t Coin();
    static void SetCoin(int64_t value);
    [[nodiscard]] static int64_t Diamond();
    static void SetDiamond(int64_t value);
    [[nodiscard]] static int64_t ManaPotion();
    static void SetManaPotion(int64_t value);
    [[nodiscard]] static int64_t PlayerTotalKills();
    static void SetPlayerTotalKills(int64_t value);
    [[nodiscard]] static int64_t PlayerTotalHeadshots();
    static void SetPlayerTotalHeadshots(int64_t value);
    [[nodiscard]] static int64_t PlayerTotalWins();
    static void SetPlayerTotalWins(int64_t value);

    // A raise is capped at MaxEnergy (or at the energy held, when a lowered cap left it above);
    // no lower bound; every change restarts the regeneration clock.
    [[nodiscard]] static int32_t Energy();
    static void SetEnergy(int32_t value);
    // The energy cap: at least 1 and at most kMaxEnergyLimit; a stored cap outside that reads as
    // the default. Setting it never lowers the energy held; a value outside the range is refused
    // (returns false) and nothing is written.
    static constexpr int32_t kDefaultMaxEnergy = 60;
    static constexpr int32_t kMaxEnergyLimit = 999;
    [[nodiscard]] static constexpr bool IsMaxEnergyInRange(int64_t v) { return v >= 1 && v <= kMaxEnergyLimit; }
    [[nodiscard]] static int32_t MaxEnergy();
    static bool SetMaxEnergy(int32_t value);
    // Local seconds of the last energy change; negative means never. Throws StoredDataError when
    // the stored text is not a decimal integer.
    [[nodiscard]] static int64_t LastTimeChangeEnergy();
    static void SetLastTimeChangeEnergy(int64_t seconds);

    [[nodiscard]] static int32_t PlayerLevel();
    static void SetPlayerLevel(int32_t v);
    [[nodiscard]] static int32_t UsingBowUniqueID();
    static void SetUsingBowUniqueID(int32_t v);
    [[nodiscard]] static int32_t UsingOutfitUniqueID();
    static void SetUsingOutfitUniqueID(int32_t v);
    [[nodiscard]] static int32_t UsingJewelUniqueID();
    static void SetUsingJewelUniqueID(int32_t v);
    [[nodiscard]] static int32_t LevelSurvival();
    static void SetLevelSurvival(int32_t v);
    [[nodiscard]] static int32_t LastPlayedCampaign();
    static void SetLastPlayedCampaign(int32_t v);
    [[nodiscard]] static int32_t Sound();
    static void SetSound(int32_t v);
    [[nodiscard]] static int32_t Music();
    static void SetMusic(int32_t v);
    [[nodiscard]] static int32_t Language();
    static void SetLanguage(int32_t v);
    [[nodiscard]] static int32_t Blood();
    static void SetBlood(int32_t v);
    [[nodiscard]] static int32_t WinCount();
    static void SetWinCount(int32_t v);
    [[nodiscard]] static int32_t PlayerRateGame();
    static void SetPlayerRateGame(int32_t v);
    [[nodiscard]] static int32_t PlayCount();
    static void SetPlayCount(int32_t v);
    [[nodiscard]] static int32_t LastSeenArmoryCount();
    static void SetLastSeenArmoryCount(int32_t v);
    [[nodiscard]] static int32_t NumVideoCoinLeft();
    static void SetNumVideoCoinLeft(int32_t v);
    [[nodiscard]] static int32_t NumVideoDiamondLeft();
    static void SetNumVideoDiamondLeft(int32_t v);

    // The campaign progress list as stored ("0:2-1:0").
    [[nodiscard]] static std::string UnlockedCampaign();
    static void SetUnlockedCampaign(const std::string& v);
    // The list parsed; throws StoredDataError when it does not parse.
    [[nodiscard]] static std::vector<CampaignProgressEntry> CampaignProgress();
    [[nodiscard]] static std::vector<int32_t> GetCampaignUnlocked();
    // Stars of the level, -1 when it is not in the list.
    [[nodiscard]] static int32_t GetCampaignStar(int32_t world, int32_t level);
    [[nodiscard]] static bool IsCampaignUnlocked(int32_t world, int32_t level);
    // Unlocks the level with 0 stars, or raises its stars; stars never go down.
    static void UpdateCampaignProgress(int32_t world, int32_t level, int32_t star);

    // The daily-reward record as stored ("2017:12:20:0").
    [[nodiscard]] static std::string DailyReward();
    static void SetDailyReward(const std::string& v);
    // Parsed; throws StoredDataError when it does not parse.
    [[nodiscard]] static DailyRewardRecord GetDailyRewardRecord();
    static void SetDailyRewardRecord(const DailyRewardRecord& record);

    // The post-match gift counter stops at 2.
    static void AddWinCount();
    [[nodiscard]] static bool IsRewardedHere();
    static void ResetWinCount();

    // Deletes every key of the store, persists at once and empties the inventory. Does nothing and
    // returns false unless DevelopmentShortcuts is on.
    static bool Reset();

    // One point of energy per whole minute since the last change, capped; run once per start.
    // Throws StoredDataError (and writes nothing) when the stored time does not parse.
    static void CheckRestoreEnergyOffline();

    // Text forms, shared with tests and tools.
    [[nodiscard]] static std::vector<CampaignProgressEntry> ParseCampaignProgress(const std::string& text);
    [[nodiscard]] static std::string FormatCampaignProgress(const std::vector<CampaignProgressEntry>& list);
};

}  // namespace nockout
