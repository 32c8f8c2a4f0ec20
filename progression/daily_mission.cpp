/*
 * Draws, stores, advances and pays out the day's missions. A table gives each kind its target
 * range, text, coin factor and icon; a mission object holds just its place and kind and reads the
 * rest from the settings store on each call. Start either draws a new set or reloads the stored
 * one, so it has to run before progress or claims find any missions. Match reports then go through
 * ReportMatchToMissions to AddMissionProgress, and CollectPrize pays a finished mission and sets
 * its flag in one settlement.
 */
#include "progression/daily_mission.h"

#include <cmath>
#include <memory>

#include "data/format_error.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "data/settlement.h"
#include "data/stored_text.h"
#include "data/text_format.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace nockout {

namespace {

struct MissionKind {
    int lo, hi;        // drawn from lo (inclusive) to hi (exclusive)
    float scale;       // then multiplied
    const char* format;
    double factor;     // coins per unit of target
    const char* icon;
};

// The row position is the numeric value of the kind, and that number is also what is stored for a
// mission. Reordering the rows would therefore change the meaning of missions already saved. A
// number outside 0 to 6 gives nullptr, which callers turn into an empty text, 0 coins or a
// negative target.
const MissionKind* kind(DailyMissionType type) {
    static const MissionKind kinds[] = {
        {18, 30, 1, "Kill {0} enemies", 50, "killlll"},
        {4, 7, 30, "Shoot {0} arrows", 1.5, "arrwww"},
        {5, 12, 1, "Win {0} matchs", 150, "winnnn"},
        {2, 9, 1000, "Deal {0} damage", 0.12, "damageee"},
        {4, 9, 1, "Play Survival Mode {0} times", 50, "surr"},
        {3, 6, 1, "Play Campaign Mode {0} times", 50, "campp"},
        {30, 60, 1, "Perform {0} headshots", 25, "headshotttt"},
    };
    const int i = static_cast<int>(type);
    return i >= 0 && i < 7 ? &kinds[i] : nullptr;
}

}  // namespace

// Overwrites whatever this place held before. The claimed key is cleared as well, or a new mission
// would inherit the claim of the old one. For an unknown kind the negative target is not stored,
// so the amount key keeps its former value.
DailyMission::DailyMission(int32_t order, DailyMissionType t) : missionOrder(order), type(t) {
    SetCurrentProgress(0.0f);
    SetIntType(static_cast<int32_t>(t));
    const float target = DrawTarget(t);
    if (target >= 0) SetAmount(target);
    nk::store().SetInt(PrefKeyCollect(), 0);
}

DailyMission::DailyMission(int32_t order) : missionOrder(order) {
    // The stored number is cast without a range check; the lookups by kind cope with a number that
    // has no row.
    type = static_cast<DailyMissionType>(IntType());
}

float DailyMission::CurrentProgress() const { return nk::store().GetFloat(PrefKeyProgress(), 0.0f); }
void DailyMission::SetCurrentProgress(float v) const { nk::store().SetFloat(PrefKeyProgress(), v); }
float DailyMission::Amount() const { return nk::store().GetFloat(PrefKeyAmount(), 0.0f); }
void DailyMission::SetAmount(float v) const { nk::store().SetFloat(PrefKeyAmount(), v); }
int32_t DailyMission::IntType() const { return nk::store().GetInt(PrefKeyType(), 0); }
void DailyMission::SetIntType(int32_t v) const { nk::store().SetInt(PrefKeyType(), v); }
bool DailyMission::Collected() const { return nk::store().GetInt(PrefKeyCollect(), 0) == 1; }

void DailyMission::SetCollected(bool v) const {
    // A claim on an unfinished mission is dropped silently, while clearing the flag works at any
    // time.
    if (v && !IsDone()) return;
    nk::store().SetInt(PrefKeyCollect(), v ? 1 : 0);
}

std::string DailyMission::Description() const { return DescriptionFor(type, Amount()); }
int32_t DailyMission::Reward() const { return RewardFor(type, Amount()); }

std::string DailyMission::IconSprite(DailyMissionType t) {
    const MissionKind* k = kind(t);
    return k ? k->icon : "";
}

std::string DailyMission::DescriptionFor(DailyMissionType t, float amount) {
    const MissionKind* k = kind(t);
    if (!k) return "";
    std::string text = k->format;
    const auto at = text.find("{0}");
    // Targets are held as floats but are whole numbers, so 150 arrows reads "Shoot 150 arrows"
    // without decimals.
    const long whole = std::lround(static_cast<double>(amount));
    if (at != std::string::npos) text.replace(at, 3, std::to_string(whole));
    return text;
}

// A kill target of 25 pays 25 * 50 = 1250 coins, and 150 arrows pay 150 * 1.5 = 225. Rounding also
// absorbs the small error of a factor such as 0.12, which has no exact binary form.
int32_t DailyMission::RewardFor(DailyMissionType t, float amount) {
    const MissionKind* k = kind(t);
    if (!k) return 0;
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(amount) * k->factor));
}

// The scale is applied after the draw, so targets move in steps: the arrow row draws 4, 5 or 6 and
// yields 120, 150 or 180.
float DailyMission::DrawTarget(DailyMissionType t) {
    const MissionKind* k = kind(t);
    if (!k) return -1.0f;
    return static_cast<float>(nk::rng().Range(k->lo, k->hi)) * k->scale;
}

// ---------------------------------------------------------------------------------------------

void DailyMissionController::Start() {
    const nk::LocalDate today = nk::LocalClock::Today();
    const nk::LocalDate stored = MissionDay();
    // Only a later day brings a new set. If the device clock is set back, the stored missions
    // stay.
    if (today > stored) {
        GetNewMissionList();
        return;
    }
    // Clearing first lets Start run again without doubling the list; the missions are rebuilt from
    // their stored places.
    todayMissions.clear();
    for (int32_t place = 0; place < kMissionCount; ++place) todayMissions.emplace_back(place);
}

void DailyMissionController::AddMissionProgress(DailyMissionType type, float amount) {
    for (const DailyMission& m : todayMissions) {
        if (m.type != type || m.IsDone()) continue;
        // Progress is not capped at the target: 28 of 30 plus 5 is stored as 33. The mission then
        // counts as done and takes no further progress.
        m.SetCurrentProgress(m.CurrentProgress() + amount);
        return;
    }
}

void DailyMissionController::GetNewMissionList() {
    SetIsCollectAllMission(false);
    std::vector<DailyMissionType> kinds = {DailyMissionType::Kill,         DailyMissionType::Shoot,
                                           DailyMissionType::Win,          DailyMissionType::DealDamage,
                                           DailyMissionType::PlaySurvival, DailyMissionType::PlayCampaign,
                                           DailyMissionType::Headshot};
    todayMissions.clear();
    for (int32_t place = 0; place < kMissionCount; ++place) {
        const int pick = nk::rng().Range(0, static_cast<int>(kinds.size()));
        const DailyMissionType k = kinds[static_cast<size_t>(pick)];
        // Removing the picked kind keeps the places different: the draws choose among 7, then 6,
        // then 5 kinds.
        kinds.erase(kinds.begin() + pick);
        todayMissions.emplace_back(place, k);
    }
    // The day is written last, so if a write throws during the day check, the old day remains and
    // the next Start draws again.
    SetMissionDay(nk::LocalClock::Today());
}

// The id is the index in todayMissions, which equals the mission's place because both ways of
// filling the list go in place order.
bool DailyMissionController::CollectPrize(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(todayMissions.size())) return false;
    const DailyMission& m = todayMissions[static_cast<size_t>(id)];
    if (m.Collected()) return false;
    // Only a done mission can be claimed: its coins are paid once, with the flag set.
    if (!m.IsDone()) {
        nk::log_warning("mission " + std::to_string(id) + " is not done yet; nothing claimed");
        return false;
    }
    return Settle([&m] {
        Wallet::Earn(ItemType::Gold, m.Reward());
        m.SetCollected(true);
        return true;
    });
}

bool DailyMissionController::IsAllMissionsDone() const {
    // Without this an empty list would pass the loop below and count as fully claimed.
    if (todayMissions.empty()) return false;
    for (const DailyMission& m : todayMissions)
        if (!m.Collected()) return false;
    return true;
}

int32_t DailyMissionController::CountClaimed() const {
    int32_t n = 0;
    for (const DailyMission& m : todayMissions) n += m.Collected() ? 1 : 0;
    return n;
}

bool DailyMissionController::IsCollectAllMission() const { return nk::store().GetInt(kCollectAllKey, 0) == 1; }
void DailyMissionController::SetIsCollectAllMission(bool v) const { nk::store().SetInt(kCollectAllKey, v ? 1 : 0); }

bool DailyMissionController::HasMissionDoneButNotCollect() const {
    for (const DailyMission& m : todayMissions)
        if (m.IsDone() && !m.Collected()) return true;
    return false;
}

// With nothing stored the default day in 1970 applies, which lies before today, so a first run
// draws its missions.
nk::LocalDate DailyMissionController::MissionDay() {
    return stored_text::Parse<nk::LocalDate>(kMissionDayKey, kMissionDayDefault, ParseDay);
}

void DailyMissionController::SetMissionDay(const nk::LocalDate& day) {
    nk::store().SetString(kMissionDayKey, FormatDay(day));
}

std::string DailyMissionController::FormatDay(const nk::LocalDate& d) {
    return std::to_string(d.day) + ":" + std::to_string(d.month) + ":" + std::to_string(d.year);
}

nk::LocalDate DailyMissionController::ParseDay(const std::string& text) {
    const std::vector<int32_t> v = text::ParseInts(text, ':', 3);
    // The text runs day, month, year while the date is built year first: "5:3:2024" becomes {2024,
    // 3, 5}.
    return {v[2], v[1], v[0]};
}

// ---------------------------------------------------------------------------------------------

DailyMissionController& StartDailyMissions(GameData& gameData) {
    if (!gameData.dmController) gameData.dmController = std::make_shared<DailyMissionController>();
    gameData.dmController->Start();
    return *gameData.dmController;
}

// The pointer is borrowed from the game data, which keeps ownership; callers have to test it for
// nullptr.
DailyMissionController* MissionController() {
    if (!GameData::instance) {
        nk::log_warning("daily missions: no game data, the report is dropped");
        return nullptr;
    }
    if (!GameData::instance->dmController) {
        nk::log_warning("daily missions: the game data holds no mission controller");
        return nullptr;
    }
    return GameData::instance->dmController.get();
}

// Kinds that are not on today's list, or whose mission is already done, simply drop their count. A
// win counts in both modes, on top of the one match played.
void ReportMatchToMissions(DailyMissionController& c, const MatchMissionReport& r) {
    c.AddMissionProgress(DailyMissionType::Kill, static_cast<float>(r.kills));
    c.AddMissionProgress(DailyMissionType::Headshot, static_cast<float>(r.headshots));
    c.AddMissionProgress(DailyMissionType::Shoot, static_cast<float>(r.arrows));
    c.AddMissionProgress(DailyMissionType::DealDamage, r.damageDealt);
    c.AddMissionProgress(r.campaign ? DailyMissionType::PlayCampaign : DailyMissionType::PlaySurvival, 1.0f);
    if (r.won) c.AddMissionProgress(DailyMissionType::Win, 1.0f);
}

}  // namespace nockout
