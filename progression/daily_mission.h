#pragma once
// The three daily missions: what each asks, how far the player got and whether its coins were
// claimed, all kept in the settings store so a restart on the same day finds them as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "data/types.h"
#include "platform/core/local_clock.h"

namespace nockout {

class GameData;

// One mission of today's list. Only the place and the kind are held here; progress, target, kind
// and the claimed flag live under keys ending in the place number.
class DailyMission {
public:
    int32_t missionOrder = 0;
    DailyMissionType type = DailyMissionType::Kill;

    // A fresh mission in this place: progress 0, a new target drawn for its kind, not claimed.
    DailyMission(int32_t missionOrder, DailyMissionType type);
    // The mission stored in this place.
    explicit DailyMission(int32_t missionOrder);

    [[nodiscard]] std::string PrefKeyProgress() const { return "DailyMissionProgress" + std::to_string(missionOrder); }
    [[nodiscard]] std::string PrefKeyAmount() const { return "DailyMissionAmount" + std::to_string(missionOrder); }
    [[nodiscard]] std::string PrefKeyType() const { return "DailyMissionType" + std::to_string(missionOrder); }
    [[nodiscard]] std::string PrefKeyCollect() const { return "DailyMissionCollect" + std::to_string(missionOrder); }

    [[nodiscard]] float CurrentProgress() const;
    void SetCurrentProgress(float v) const;
    [[nodiscard]] float Amount() const;
    void SetAmount(float v) const;
    [[nodiscard]] int32_t IntType() const;
    void SetIntType(int32_t v) const;
    // Setting it to true only sticks once the mission is done.
    [[nodiscard]] bool Collected() const;
    void SetCollected(bool v) const;

    [[nodiscard]] bool IsDone() const { return CurrentProgress() >= Amount(); }
    [[nodiscard]] std::string Description() const;
    // Coins paid on claiming: the target times the kind's factor, rounded.
    [[nodiscard]] int32_t Reward() const;

    // The row's icon for a kind ("" for an unknown kind).
    [[nodiscard]] static std::string IconSprite(DailyMissionType type);
    [[nodiscard]] static std::string DescriptionFor(DailyMissionType type, float amount);
    [[nodiscard]] static int32_t RewardFor(DailyMissionType type, float amount);
    // A target drawn for the kind; negative for an unknown kind (nothing is stored then).
    [[nodiscard]] static float DrawTarget(DailyMissionType type);
};

// Today's list: the day check at start, the draws, the progress the matches report and claiming.
class DailyMissionController {
public:
    static constexpr int32_t kMissionCount = 3;
    static inline const std::string kMissionDayKey = "MissionDay";
    static inline const std::string kMissionDayDefault = "1:1:1970";
    static inline const std::string kCollectAllKey = "IsCollectAllDailyMission";

    std::vector<DailyMission> todayMissions;

    // The day check, once per run: a new set when the stored day is before today, else the
    // stored missions. Throws StoredDataError when the stored day does not read.
    void Start();

    // A match's count for one kind: added to the first mission of that kind still open today.
    void AddMissionProgress(DailyMissionType type, float amount);
    // Three different kinds drawn afresh, the set's chest unclaimed, the day set to today.
    void GetNewMissionList();
    // Pays a mission's coins and marks it claimed; false when it was already claimed.
    bool CollectPrize(int32_t id);
    // Every mission of the list is claimed.
    [[nodiscard]] bool IsAllMissionsDone() const;
    [[nodiscard]] bool IsCollectAllMission() const;
    void SetIsCollectAllMission(bool v) const;
    void CollectAllDoneReward() const { SetIsCollectAllMission(true); }
    [[nodiscard]] bool HasMissionDoneButNotCollect() const;
    [[nodiscard]] int32_t CountClaimed() const;

    [[nodiscard]] static nk::LocalDate MissionDay();
    static void SetMissionDay(const nk::LocalDate& day);
    // "day:month:year" both ways; the parser throws FormatError.
    [[nodiscard]] static std::string FormatDay(const nk::LocalDate& day);
    [[nodiscard]] static nk::LocalDate ParseDay(const std::string& text);
};

// Creates the mission controller of the game data and runs its day check (once, at start).
DailyMissionController& StartDailyMissions(GameData& gameData);
// The controller of GameData::instance; nullptr (with a warning in the log) when there is none.
[[nodiscard]] DailyMissionController* MissionController();

// What a campaign or survival match reports when it ends, from the player's fighter's counts.
struct MatchMissionReport {
    bool campaign = true;  // false: survival
    bool won = false;
    int64_t kills = 0;
    int64_t headshots = 0;
    int64_t arrows = 0;
    float damageDealt = 0;
};
void ReportMatchToMissions(DailyMissionController& controller, const MatchMissionReport& report);

}  // namespace nockout
