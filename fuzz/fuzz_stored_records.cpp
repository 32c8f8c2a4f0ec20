// The small records the game keeps as texts: the daily-reward record, the energy clock, today's
// try offer, the daily missions' day and the free chests' timers. The first byte picks the record.
#include "data/format_error.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "fuzz_support.h"
#include "platform/core/local_clock.h"
#include "progression/chests.h"
#include "progression/daily_mission.h"

using namespace nockout;
using namespace nockout::fuzz;

namespace {

// Reads the text as a stored record, saves it and reads it back, and both fields must match. Put
// has reset the write count, so the catch also stops the run when the first read passes, the save
// writes and only the second read throws.
void daily_reward(StoreFixture& f, const std::string& text) {
    f.Put("DailyReward", text);
    try {
        const DailyRewardRecord r = PlayerData::GetDailyRewardRecord();
        PlayerData::SetDailyRewardRecord(r);
        const DailyRewardRecord again = PlayerData::GetDailyRewardRecord();
        Check(again.date == r.date && again.nextIndex == r.nextIndex, "a daily-reward record reads differently once saved");
    } catch (const StoredDataError&) {
        Check(f.store.writes == 0, "a daily-reward record that does not read was written over");
    }
}

// The text is judged through the restore itself: if that returns, the clock must be zero or later
// and the energy at most its cap.
void energy_clock(StoreFixture& f, const std::string& text) {
    f.Put("LastTimeChangeEnergy", text);
    try {
        PlayerData::CheckRestoreEnergyOffline();
        Check(PlayerData::LastTimeChangeEnergy() >= 0, "the energy clock was not restarted");
        Check(PlayerData::Energy() <= PlayerData::MaxEnergy(), "energy went past its cap");
    } catch (const StoredDataError&) {
        Check(f.store.writes == 0, "an energy clock that does not read was written over");
    }
}

// Gives one text to the bare parser and then to the store, with `reads` carrying the parser's
// verdict across. The two paths must agree: ModifyTryDate may succeed only on a text the parser
// took and refuse only one it did not.
void today_try(StoreFixture& f, const std::string& text) {
    bool reads = false;
    try {
        const TodayTry t = GameData::ParseTodayTry(text);
        reads = true;
        const TodayTry again = GameData::ParseTodayTry(GameData::FormatTodayTry(t));
        Check(again.date == t.date && again.tryCount == t.tryCount && again.outfit == t.outfit && again.bow == t.bow &&
                  again.claim == t.claim,
              "a today's-try record reads differently once saved");
    } catch (const FormatError&) {
    }
    f.Put(GameData::kTodayTryKey, text);
    try {
        GameData::ModifyTryDate(1, 1);
        Check(reads, "a today's-try record the parser refuses was changed");
        Check(GameData::TryCount() == 1 && GameData::TryClaim() == 1, "the change of today's try did not stick");
    } catch (const StoredDataError&) {
        Check(!reads, "a today's-try record the parser reads was refused");
        Check(f.store.writes == 0, "a today's-try record that does not read was written over");
    }
}

// The round trip runs through FormatDay and ParseDay, not through the store, so it tests the text
// form of the day alone.
void mission_day(StoreFixture& f, const std::string& text) {
    f.Put(DailyMissionController::kMissionDayKey, text);
    try {
        const nk::LocalDate day = DailyMissionController::MissionDay();
        Check(DailyMissionController::ParseDay(DailyMissionController::FormatDay(day)) == day,
              "a mission day reads differently once saved");
    } catch (const StoredDataError&) {
        Check(f.store.writes == 0, "reading the mission day wrote to the store");
    }
}

// No times are compared here. The calls must either finish or throw StoredDataError before
// anything has been written.
void chest_timer(StoreFixture& f, const std::string& text) {
    f.Put(FreeOpenChestCounter::kRareKey, text);
    try {
        (void)FreeOpenChestCounter::GetTimeLeftChest(1);
        FreeOpenChestCounter::SetTimeForFirstTime();
        (void)FreeOpenChestCounter::TimerText(FreeOpenChestCounter::GetTimeLeftChest(1));
    } catch (const StoredDataError&) {
        Check(f.store.writes == 0, "a chest timer that does not read was written over");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is nothing to pick a record by, and size - 1 would wrap round to
    // a huge length.
    if (size == 0) return 0;
    // A fixed clock, so that a finding replays.
    nk::LocalClock::SetNowForTesting(nk::LocalClock::ToTicks({2026, 3, 14, 12, 0, 0}));
    StoreFixture f;
    const std::string text = Text(data + 1, size - 1);
    // A first byte of 7 gives 2 and so today_try, with the remaining bytes as its text; an input
    // of one byte tests that record with an empty text.
    switch (data[0] % 5) {
        case 0: daily_reward(f, text); break;
        case 1: energy_clock(f, text); break;
        case 2: today_try(f, text); break;
        case 3: mission_day(f, text); break;
        default: chest_timer(f, text); break;
    }
    return 0;
}
