/*
 * Gives typed access to the player's saved values, each kept under its own key in the settings
 * store. Getters read the store with a default for a key not yet written; setters write it and,
 * for coins, diamonds, energy and music, then tell the listeners. Counts pass through floats, the
 * progress list and the daily record through text that is checked when parsed, and the sound and
 * music switches through a per-thread memory tied to the store's epoch. Energy has the most rules:
 * SetEnergy applies the cap and restarts the clock from which CheckRestoreEnergyOffline later
 * works out what was regained.
 */
#include "data/player_data.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "data/format_error.h"
#include "data/game_utils.h"
#include "data/inventory_system.h"
#include "data/stored_text.h"
#include "data/text_format.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace nockout {
namespace {

constexpr const char* kLastTimeChangeEnergy = "LastTimeChangeEnergy";
constexpr const char* kUnlockedCampaign = "UnlockedCampaign";
constexpr const char* kDailyReward = "DailyReward";

int32_t get_int(const char* key, int32_t def) { return nk::store().GetInt(key, def); }
void set_int(const char* key, int32_t v) { nk::store().SetInt(key, v); }

// A setting read in the middle of play (every sound asks for the sound switch): read from the
// store once, then remembered until it is written here (then read once more) or the store is
// replaced or wiped.
class RememberedInt {
public:
    RememberedInt(const char* key, int32_t def) : key_(key), def_(def) {}
    int32_t Get() {
        // The epoch is taken before the store is read. If the store is replaced in between, the
        // value is filed under the old epoch and the next call reads again.
        const uint64_t e = nk::store_epoch();
        if (epoch_.load(std::memory_order_acquire) == e) return value_.load(std::memory_order_relaxed);
        const int32_t v = get_int(key_, def_);
        Keep(v, e);
        return v;
    }
    void Set(int32_t v) {
        set_int(key_, v);
        // Read again next time: a write inside a transaction that is rolled back leaves the old value.
        epoch_.store(0, std::memory_order_release);
    }

private:
    void Keep(int32_t v, uint64_t e) {
        // The value goes in before the epoch: a reader that sees the new epoch through its acquire
        // load then also sees the value belonging to it.
        value_.store(v, std::memory_order_relaxed);
        epoch_.store(e, std::memory_order_release);
    }
    const char* key_;
    int32_t def_;
    // 0 stands for "nothing remembered", both at the start and after Set, so this relies on
    // store_epoch() not returning 0.
    std::atomic<uint64_t> epoch_{0};
    std::atomic<int32_t> value_{0};
};

// Remembered per thread, as the store they read is the thread's.
thread_local RememberedInt g_sound("Sound", 1);
thread_local RememberedInt g_music("Music", 1);

// A truncating read: 16,777,217 is stored as 16,777,216.0f and reads back as 16,777,216.
int64_t get_count(const char* key) {
    const float f = nk::store().GetFloat(key, 0.0f);
    if (!(f == f)) return 0;  // NaN
    // Casting a float outside the int64_t range is undefined, so both ends are pinned first.
    // 9.2e18 lies a little under the true limit of about 9.223e18; values between the two also
    // read as INT64_MAX.
    if (f >= 9.2e18f) return INT64_MAX;
    if (f <= -9.2e18f) return INT64_MIN;
    return static_cast<int64_t>(f);
}
void set_count(const char* key, int64_t v) { nk::store().SetFloat(key, static_cast<float>(v)); }

// Accepts digits alone, with no sign, space or point, so "-1" and an empty text are refused. How
// large the number is does not matter here.
bool non_negative_decimal(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

int64_t PlayerData::Coin() { return get_count("Coin"); }
void PlayerData::SetCoin(int64_t value) {
    // Read before the write, or the change would be measured against the new total. get_count can
    // return either end of the int64_t range, where a plain subtraction could overflow.
    const int64_t old = Coin();
    set_count("Coin", value);
    if (OnCoinChange.Count() > 0) OnCoinChange(value, nk::SaturatingSub(value, old));
}

int64_t PlayerData::Diamond() { return get_count("Diamond"); }
void PlayerData::SetDiamond(int64_t value) {
    const int64_t old = Diamond();
    set_count("Diamond", value);
    if (OnDiamondChange.Count() > 0) OnDiamondChange(value, nk::SaturatingSub(value, old));
}

// This count and the three player totals below raise no event, so a screen that shows one has to
// read it again.
int64_t PlayerData::ManaPotion() { return get_count("ManaPotion"); }
void PlayerData::SetManaPotion(int64_t value) { set_count("ManaPotion", value); }
int64_t PlayerData::PlayerTotalKills() { return get_count("PlayerTotalKills"); }
void PlayerData::SetPlayerTotalKills(int64_t value) { set_count("PlayerTotalKills", value); }
int64_t PlayerData::PlayerTotalHeadshots() { return get_count("PlayerTotalHeadshots"); }
void PlayerData::SetPlayerTotalHeadshots(int64_t value) { set_count("PlayerTotalHeadshots", value); }
int64_t PlayerData::PlayerTotalWins() { return get_count("PlayerTotalWins"); }
void PlayerData::SetPlayerTotalWins(int64_t value) { set_count("PlayerTotalWins", value); }

int32_t PlayerData::Energy() { return get_int("Energy", 60); }
void PlayerData::SetEnergy(int32_t value) {
    // With a cap of 60: from 50, a request for 70 stores 60; from 80, left over from a higher cap,
    // a request for 85 stores 80 and one for 75 stores 75.
    const int32_t old = Energy();
    // A raise stops at the cap; energy already above a cap that was lowered is never taken away.
    value = std::min(value, std::max(MaxEnergy(), old));
    set_int("Energy", value);
    SetLastTimeChangeEnergy(GameUtils::GetTimeInSecondsNow());
    // By now value is the capped one, so listeners hear what was stored rather than what was asked
    // for. The event is raised even when the change is 0.
    if (OnEnergyChange.Count() > 0) OnEnergyChange(value, nk::SaturatingSub(value, old));
}

int32_t PlayerData::MaxEnergy() {
    const int32_t stored = get_int("MaxEnergy", kDefaultMaxEnergy);
    // A cap outside its range (written by an older build from a remote value) reads as the default.
    return IsMaxEnergyInRange(stored) ? stored : kDefaultMaxEnergy;
}
bool PlayerData::SetMaxEnergy(int32_t value) {
    if (!IsMaxEnergyInRange(value)) return false;
    // Compared with the cap as MaxEnergy reads it, so setting the same cap again causes no write.
    if (value != MaxEnergy()) set_int("MaxEnergy", value);
    return true;
}

int64_t PlayerData::LastTimeChangeEnergy() {
    // The default text is negative, which CheckRestoreEnergyOffline takes as a clock that was
    // never started.
    return stored_text::Parse<int64_t>(kLastTimeChangeEnergy, "-1", [](const std::string& t) {
        return text::ParseInt64(t);
    });
}
void PlayerData::SetLastTimeChangeEnergy(int64_t seconds) {
    nk::store().SetString(kLastTimeChangeEnergy, std::to_string(seconds));
}

// The settings from here to the campaign progress store what they are given without a range check,
// and SetMusic alone among them raises an event.
int32_t PlayerData::PlayerLevel() { return get_int("CharacterLevel", 0); }
void PlayerData::SetPlayerLevel(int32_t v) { set_int("CharacterLevel", v); }
int32_t PlayerData::UsingBowUniqueID() { return get_int("UsingBowID", 0); }
void PlayerData::SetUsingBowUniqueID(int32_t v) { set_int("UsingBowID", v); }
int32_t PlayerData::UsingOutfitUniqueID() { return get_int("UsingOutfitID", 0); }
void PlayerData::SetUsingOutfitUniqueID(int32_t v) { set_int("UsingOutfitID", v); }
int32_t PlayerData::UsingJewelUniqueID() { return get_int("UsingJewelID", 0); }
void PlayerData::SetUsingJewelUniqueID(int32_t v) { set_int("UsingJewelID", v); }
int32_t PlayerData::LevelSurvival() { return get_int("LevelSurvival", 0); }
void PlayerData::SetLevelSurvival(int32_t v) { set_int("LevelSurvival", v); }
int32_t PlayerData::LastPlayedCampaign() { return get_int("LastPlayedCampaign", 0); }
void PlayerData::SetLastPlayedCampaign(int32_t v) { set_int("LastPlayedCampaign", v); }
int32_t PlayerData::Sound() { return g_sound.Get(); }
void PlayerData::SetSound(int32_t v) { g_sound.Set(v); }
int32_t PlayerData::Music() { return g_music.Get(); }
void PlayerData::SetMusic(int32_t v) {
    g_music.Set(v);
    // Just 1 means on; any other number is reported to the listeners as off.
    if (OnMusicChange.Count() > 0) OnMusicChange(v == 1);
}
int32_t PlayerData::Language() { return get_int("Language", 0); }
void PlayerData::SetLanguage(int32_t v) { set_int("Language", v); }
int32_t PlayerData::Blood() { return get_int("Blood", 2); }
void PlayerData::SetBlood(int32_t v) { set_int("Blood", v); }
int32_t PlayerData::WinCount() { return get_int("WinCount", 0); }
void PlayerData::SetWinCount(int32_t v) { set_int("WinCount", v); }
int32_t PlayerData::PlayerRateGame() { return get_int("PlayerRateGame", 0); }
void PlayerData::SetPlayerRateGame(int32_t v) { set_int("PlayerRateGame", v); }
int32_t PlayerData::PlayCount() { return get_int("PlayCount", 0); }
void PlayerData::SetPlayCount(int32_t v) { set_int("PlayCount", v); }
int32_t PlayerData::LastSeenArmoryCount() { return get_int("LastSeenArmoryCount", 0); }
void PlayerData::SetLastSeenArmoryCount(int32_t v) { set_int("LastSeenArmoryCount", v); }
int32_t PlayerData::NumVideoCoinLeft() { return get_int("NumVideoCoinLeft", 0); }
void PlayerData::SetNumVideoCoinLeft(int32_t v) { set_int("NumVideoCoinLeft", v); }
int32_t PlayerData::NumVideoDiamondLeft() { return get_int("NumVideoDiamondLeft", 0); }
void PlayerData::SetNumVideoDiamondLeft(int32_t v) { set_int("NumVideoDiamondLeft", v); }

// --- campaign progress ---

std::vector<CampaignProgressEntry> PlayerData::ParseCampaignProgress(const std::string& t) {
    // "0:2-1:0" splits into "0:2" and "1:0" and gives {0, 2} and {1, 0}. One bad entry rejects the
    // whole list, and repeated ids are kept as they come.
    std::vector<CampaignProgressEntry> list;
    for (std::string_view entry : text::Split(t, '-')) {
        const auto parts = text::Split(entry, ':');
        if (parts.size() != 2 || !non_negative_decimal(parts[0]) || !non_negative_decimal(parts[1])) {
            throw FormatError("entry \"" + std::string(entry) + "\" is not id:stars");
        }
        list.push_back({text::ParseInt32(parts[0]), text::ParseInt32(parts[1])});
    }
    return list;
}

// Does not check its input: ids and stars must not be negative, or the text will not parse again.
// {1, -2} would give "1:-2", which splits into "1:" and "2".
std::string PlayerData::FormatCampaignProgress(const std::vector<CampaignProgressEntry>& list) {
    std::string out;
    for (const auto& e : list) {
        if (!out.empty()) out += '-';
        out += std::to_string(e.id) + ':' + std::to_string(e.stars);
    }
    return out;
}

std::string PlayerData::UnlockedCampaign() { return stored_text::Read(kUnlockedCampaign, "0:0"); }
void PlayerData::SetUnlockedCampaign(const std::string& v) { nk::store().SetString(kUnlockedCampaign, v); }

std::vector<CampaignProgressEntry> PlayerData::CampaignProgress() {
    // The default lets a new profile start with campaign id 0 unlocked and without stars.
    return stored_text::Parse<std::vector<CampaignProgressEntry>>(kUnlockedCampaign, "0:0", ParseCampaignProgress);
}

std::vector<int32_t> PlayerData::GetCampaignUnlocked() {
    std::vector<int32_t> ids;
    for (const auto& e : CampaignProgress()) ids.push_back(e.id);
    return ids;
}

int32_t PlayerData::GetCampaignStar(int32_t world, int32_t level) {
    const int32_t id = GameUtils::GetCampaignID(world, level);
    for (const auto& e : CampaignProgress()) {
        if (e.id == id) return e.stars;
    }
    return -1;
}

bool PlayerData::IsCampaignUnlocked(int32_t world, int32_t level) {
    // Takes each stored id apart, where GetCampaignStar builds an id and compares that. The two
    // ways must agree: otherwise UpdateCampaignProgress could find a level unlocked and then match
    // no entry to raise.
    for (const auto& e : CampaignProgress()) {
        if (GameUtils::GetWordID(e.id) == world && GameUtils::GetLevelID(e.id) == level) return true;
    }
    return false;
}

void PlayerData::UpdateCampaignProgress(int32_t world, int32_t level, int32_t star) {
    // A negative number would put a separator into the stored list and a level past 99 would name
    // another world's level: neither is written.
    if (!GameUtils::IsCampaignLevel(world, level)) {
        nk::log_warning("campaign progress: world " + std::to_string(world) + ", level " + std::to_string(level) +
                        " is not a campaign level; nothing stored");
        return;
    }
    // Parsing first: a list that does not parse throws here and is never written over.
    auto list = CampaignProgress();
    const int32_t id = GameUtils::GetCampaignID(world, level);
    // This parses the stored list a second time. Nothing has been written since the first parse,
    // so it judges the same entries that list holds.
    if (!IsCampaignUnlocked(world, level)) {
        // A new level enters with no stars whatever it was won with.
        list.push_back({id, 0});
        SetUnlockedCampaign(FormatCampaignProgress(list));
        return;
    }
    // With "0:2-1:0" stored, 3 stars for id 1 give "0:2-1:3", while 1 star for id 0 leaves its 2.
    // A negative star changes nothing, because parsed stars are never below 0.
    for (auto& e : list) {
        if (e.id == id && e.stars < star) e.stars = star;
    }
    SetUnlockedCampaign(FormatCampaignProgress(list));
}

// --- daily reward ---

std::string PlayerData::DailyReward() { return stored_text::Read(kDailyReward, "2017:12:20:0"); }
void PlayerData::SetDailyReward(const std::string& v) { nk::store().SetString(kDailyReward, v); }

DailyRewardRecord PlayerData::GetDailyRewardRecord() {
    return stored_text::Parse<DailyRewardRecord>(kDailyReward, "2017:12:20:0", [](const std::string& t) {
        const auto parts = text::Split(t, ':');
        // The count is checked first because parts[3] is read below, which a shorter text would
        // not have.
        if (parts.size() != 4) throw FormatError("not year:month:day:next");
        DailyRewardRecord r;
        // GetDate receives the whole text, with the fourth part still on it, not just the three
        // date parts.
        r.date = GameUtils::GetDate(t);
        r.nextIndex = text::ParseInt32(parts[3]);
        if (r.nextIndex < 0) throw FormatError("the reward day is negative");
        return r;
    });
}

// Numbers are written without padding: 5 March 2024 with next day 1 becomes "2024:3:5:1". A
// negative nextIndex must not be passed, since GetDailyRewardRecord refuses to read it back.
void PlayerData::SetDailyRewardRecord(const DailyRewardRecord& r) {
    SetDailyReward(std::to_string(r.date.year) + ':' + std::to_string(r.date.month) + ':' +
                   std::to_string(r.date.day) + ':' + std::to_string(r.nextIndex));
}

// --- gift counter ---

void PlayerData::AddWinCount() {
    // The count goes 0, 1, 2 and then stays there, so IsRewardedHere remains true through further
    // wins until ResetWinCount is called.
    const int32_t n = WinCount();
    if (n <= 1) SetWinCount(n + 1);
}
bool PlayerData::IsRewardedHere() { return WinCount() > 1; }
void PlayerData::ResetWinCount() { SetWinCount(0); }

bool PlayerData::Reset() {
    // The switch is thread_local: it has to be turned on in the same thread that calls Reset.
    if (!DevelopmentShortcuts) return false;
    nk::store().DeleteAll();
    nk::store().Save();
    nk::forget_store_reads();
    InventorySystem::DeleteInventory();
    return true;
}

void PlayerData::CheckRestoreEnergyOffline() {
    const int64_t last = LastTimeChangeEnergy();
    const int64_t now = GameUtils::GetTimeInSecondsNow();
    const int32_t energy = Energy();
    // Never started, or a time after now (the clock was moved back, the player flew west): the
    // clock starts again from now, and nothing is given or taken.
    if (last < 0 || last >= now) {
        SetLastTimeChangeEnergy(now);
        if (energy < 0) SetEnergy(0);
        return;
    }
    const float minutes = static_cast<float>(now - last) / 60.0f;
    const int64_t regained = std::max<int64_t>(0, nk::RoundToInt(minutes));
    // Regeneration fills up to the cap and never leaves the energy below zero: a negative
    // energy (an older build's clock fault) counts from zero.
    int64_t after = std::max<int64_t>(0, energy) + regained;
    // With a cap of 60, 50 held and 25 regained make 75 and end at 60, while 80 held and 5
    // regained make 85 and go back to 80, not 60. From -5 with 3 regained the result is 3. The sum
    // is kept in 64 bits so that a long absence cannot overflow it.
    if (after > MaxEnergy()) after = std::max<int64_t>(MaxEnergy(), energy);
    // The value fits 32 bits, being either within the cap or the energy already held. SetEnergy
    // also moves the clock to the present, so the same minutes are not given again at the next
    // start.
    SetEnergy(static_cast<int32_t>(after));
}

}  // namespace nockout
