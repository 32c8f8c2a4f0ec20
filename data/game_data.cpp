/*
 * Loads and checks the game's content, draws random items by rank, keeps the daily try offer in
 * the settings store and starts matches. LoadContent fills a GameData from the content files;
 * StartUp then brings the stored player state up to date. Scenes, sounds and the energy shop are
 * reached through weakly held hooks, so each use locks them first and does without them when they
 * are gone. The try record has no copy in memory: every read parses the stored text again.
 */
#include "data/game_data.h"

#include <cmath>
#include <set>

#include "data/format_error.h"
#include "data/game_utils.h"
#include "data/inventory_system.h"
#include "data/json_reader.h"
#include "data/player_data.h"
#include "data/stored_text.h"
#include "data/text_format.h"
#include "platform/content_files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

#ifndef NOCKOUT_CONTENT_DIR
#define NOCKOUT_CONTENT_DIR "content"
#endif

namespace nockout {
namespace {

// Collects the ids of the templates that pass, then draws one with equal chance. It returns the
// template's ID, not its position in the list.
template <class T, class Pass>
int32_t pick(const std::vector<T>& list, Pass pass) {
    std::vector<int32_t> ids;
    for (const T& t : list) {
        if (pass(t)) ids.push_back(t.equipment.ID);
    }
    // Must come before the draw, since an empty list has nothing to index. With three ids the draw
    // below gives index 0, 1 or 2.
    if (ids.empty()) return -1;
    return ids[static_cast<size_t>(nk::rng().Range(0, static_cast<int>(ids.size())))];
}

}  // namespace

std::vector<std::string> GameData::ParseTips(const std::string& text, const std::string& file) {
    const auto doc = json_reader::ParseDocument(text, file);
    if (!doc.is_array()) json_reader::Fail(file, "", "the top level is not an array of tips");
    // Entry 0 is kept for one kind of player, so a random tip needs at least one more.
    if (doc.size() < 2) json_reader::Fail(file, "", "holds fewer than two tips");
    std::vector<std::string> tips;
    for (size_t i = 0; i < doc.size(); ++i) {
        // The type is tested first because get<std::string>() is only valid on a text entry.
        if (!doc[i].is_string() || doc[i].get<std::string>().empty()) {
            json_reader::Fail(file, "tip " + std::to_string(i), "is not a non-empty text");
        }
        tips.push_back(doc[i].get<std::string>());
    }
    return tips;
}

std::filesystem::path GameData::DefaultContentDir() { return nk::content_dir(NOCKOUT_CONTENT_DIR); }

GameData GameData::LoadContent(const std::filesystem::path& dir) {
    GameData data;
    const std::string items = (dir / "items.json").string();
    const std::string campaign = (dir / "campaign.json").string();
    const std::string tips = (dir / "tips.json").string();
    // The catalogue and the campaign must both be loaded before CheckCampaignItems, which compares
    // them. All of it goes into a local object, so a failure leaves no half-loaded tables with the
    // caller.
    data.catalogue = ItemCatalogue::Load(items);
    data.LoadGameData(nk::read_text_file(campaign), campaign);
    data.CheckCampaignItems(campaign);
    data.tipPool = ParseTips(nk::read_text_file(tips), tips);
    return data;
}

void GameData::LoadGameData(const std::string& levelMapJson, const std::string& file) {
    // The assignment happens only after a full parse, so a bad text leaves the previous worldList
    // in place.
    worldList = ParseCampaignTable(levelMapJson, file);
}

// Checks every level, with or without a boss, so a level whose boss flag is off still has to name
// an existing bow, outfit and jewel.
void GameData::CheckCampaignItems(const std::string& file) const {
    for (size_t w = 0; w < worldList.size(); ++w) {
        for (size_t l = 0; l < worldList[w].levelList.size(); ++l) {
            const Level& level = worldList[w].levelList[l];
            const std::string where = "world " + std::to_string(w) + ", level " + std::to_string(l);
            if (!catalogue.BowTemplate(level.bossBow)) {
                json_reader::Fail(file, where, "\"boss\" names bow " + std::to_string(level.bossBow) +
                                                   ", which is not in the item catalogue");
            }
            if (!catalogue.Outfit(level.bossOutfit)) {
                json_reader::Fail(file, where, "\"boss\" names outfit " + std::to_string(level.bossOutfit) +
                                                   ", which is not in the item catalogue");
            }
            if (!catalogue.JewelTemplate(level.bossJewel)) {
                json_reader::Fail(file, where, "\"boss\" names jewel " + std::to_string(level.bossJewel) +
                                                   ", which is not in the item catalogue");
            }
        }
    }
}

// An exception in one step stops the ones after it, so an unreadable inventory also leaves the
// energy and the try offer as they were.
void GameData::StartUp() {
    InventorySystem::Load();
    PlayerData::CheckRestoreEnergyOffline();
    CheckAndSetupNewTodayTry();
}

// `id` is a position in worldList, not the World::id read from the table.
const World* GameData::GetWorld(int32_t id) const noexcept {
    if (id < 0 || id >= GetWorldCount()) return nullptr;
    return &worldList[static_cast<size_t>(id)];
}

// Splits the campaign id into world and level, then checks both. The world test comes first
// because the level bound is read from that world.
const Level* GameData::GetLevel(int32_t campaign) const noexcept {
    const World* world = GetWorld(GameUtils::GetWordID(campaign));
    const int32_t level = GameUtils::GetLevelID(campaign);
    if (!world || level < 0 || level >= world->LevelCount()) return nullptr;
    return &world->levelList[static_cast<size_t>(level)];
}

// Matches the rank exactly, so unlike the equal-or-lower pickers it can return a rank 0 item when
// asked for rank 0.
int32_t GameData::GetRandomStickmanIDByRank(int32_t rank, bool /*blue*/) const {
    return pick(catalogue.Outfits(), [&](const OutfitTemplate& t) { return t.equipment.Rank == rank; });
}

int32_t GameData::GetRandomBowIDByRank(int32_t rank) const {
    return pick(catalogue.Bows(), [&](const BowTemplateData& t) { return t.equipment.Rank == rank; });
}

int32_t GameData::GetRandomJewelIDByRank(int32_t rank) const {
    return pick(catalogue.Jewels(), [&](const JewelTemplateData& t) { return t.equipment.Rank == rank; });
}

// Rank 3 draws from ranks 1 to 3 together, each outfit equally likely whatever its rank.
// `nodamageattacker` also drops outfits that hurt their attacker.
int32_t GameData::GetRandomStickmanIDByRankEqualOrLower(int32_t rank, bool /*blue*/, bool nodamageattacker) const {
    return pick(catalogue.Outfits(), [&](const OutfitTemplate& t) {
        const Equipment& e = t.equipment;
        return e.Rank > 0 && e.Rank <= rank && !(nodamageattacker && e.CanDamageAttacker());
    });
}

// `nomultiarrow` keeps only bows with a numArrow of 1 or less.
int32_t GameData::GetRandomBowIDByRankEqualOrLower(int32_t rank, bool nomultiarrow) const {
    return pick(catalogue.Bows(), [&](const BowTemplateData& t) {
        const Equipment& e = t.equipment;
        return e.Rank > 0 && e.Rank <= rank && !(nomultiarrow && t.numArrow > 1);
    });
}

int32_t GameData::GetRandomJewelIDByRankEqualOrLower(int32_t rank, bool nodamageattacker) const {
    return pick(catalogue.Jewels(), [&](const JewelTemplateData& t) {
        const Equipment& e = t.equipment;
        return e.Rank > 0 && e.Rank <= rank && !(nodamageattacker && e.CanDamageAttacker());
    });
}

// Grows by 8% a level, compounded: a base of 100 stays 100 at level 0 and is about 116.64 at level
// 2.
float GameData::GetPlayerHealth(int32_t pLevel) const noexcept {
    return static_cast<float>(PlayerBaseHealth) * std::pow(1.08f, static_cast<float>(pLevel));
}

float GameData::GetPlayerMana(int32_t pLevel) const noexcept {
    return static_cast<float>(PlayerBaseMana) * std::pow(1.08f, static_cast<float>(pLevel));
}

// --- today's try ---

TodayTry GameData::ParseTodayTry(const std::string& t) {
    const auto parts = text::Split(t, ':');
    // Guards the indexing of parts 3 to 6 below. A record ending in ":2:12:7:1" means 2 tries,
    // outfit 12, bow 7 and claim 1.
    if (parts.size() != 7) throw FormatError("not seven integers joined by ':'");
    TodayTry r;
    // Takes the whole record, not the split parts, so GetDate decides which dates are accepted.
    r.date = GameUtils::GetDate(t);
    r.tryCount = text::ParseInt32(parts[3]);
    r.outfit = text::ParseInt32(parts[4]);
    r.bow = text::ParseInt32(parts[5]);
    r.claim = text::ParseInt32(parts[6]);
    return r;
}

// The field order must match ParseTodayTry, which reads this text back.
std::string GameData::FormatTodayTry(const TodayTry& t) {
    return std::to_string(t.date.year) + ':' + std::to_string(t.date.month) + ':' + std::to_string(t.date.day) +
           ':' + std::to_string(t.tryCount) + ':' + std::to_string(t.outfit) + ':' + std::to_string(t.bow) + ':' +
           std::to_string(t.claim);
}

TodayTry GameData::GetTodayTry() {
    return stored_text::Parse<TodayTry>(kTodayTryKey, kTodayTryDefault, ParseTodayTry);
}

std::string GameData::LastTryData() { return stored_text::Read(kTodayTryKey, kTodayTryDefault); }

void GameData::ModifyTryDate(int32_t numTry, int32_t claim) {
    // Starting from the stored record keeps its date, outfit and bow. If that text does not parse,
    // this throws before the write, so the old text survives.
    TodayTry t = GetTodayTry();
    t.tryCount = numTry;
    t.claim = claim;
    nk::store().SetString(kTodayTryKey, FormatTodayTry(t));
}

void GameData::CheckAndSetupNewTodayTry() const {
    const nk::LocalDate today = nk::LocalClock::Today();
    // Only a strictly later day brings a new offer. The same day, or a clock set back, keeps the
    // stored one.
    if (!(today > TryDate())) return;
    TodayTry t;
    t.date = today;
    // The sign of the draw picks the rank: below zero gives 4, otherwise 5. The bow gets its own
    // draw, so the two ranks can differ. Tries and claim stay at the 0 of a fresh TodayTry.
    t.outfit = GetRandomStickmanIDByRank(nk::rng().Range(-1.0f, 1.0f) < 0.0f ? 4 : 5, true);
    t.bow = GetRandomBowIDByRank(nk::rng().Range(-1.0f, 1.0f) < 0.0f ? 4 : 5);
    nk::store().SetString(kTodayTryKey, FormatTodayTry(t));
}

// --- scenes and sounds ---

void GameData::load_scene(const std::string& scene) const {
    // The locked pointer keeps the hooks alive until the call below returns.
    const auto hooks = worldHooks.lock();
    if (!hooks || !hooks->loadScene) {
        nk::log_warning("GameData: no scene loader to load \"" + scene + "\"");
        return;
    }
    hooks->loadScene(scene);
}

void GameData::LoadGame(int32_t mode, int32_t world, int32_t level) {
    if (mode == 2) {
        load_scene("gameplay-2players");
        return;
    }
    if (mode == 3) {
        // Modes 1 and 3 load the same scene, and this flag is what tells them apart. The trial
        // returns before any energy is checked or spent.
        IsFreeTrial = true;
        load_scene("gameplay-survival");
        return;
    }
    // Unknown modes are turned away before the energy check, so they neither cost energy nor open
    // the shop.
    if (mode != 0 && mode != 1) {
        nk::log_warning("GameData: unknown game mode " + std::to_string(mode));
        return;
    }
    // Runs now or later from the shop's callback, so the arguments are captured by value. `this`
    // is a plain pointer: the GameData must still exist when the callback runs.
    auto start = [this, mode, world, level] {
        PlayerData::SetEnergy(PlayerData::Energy() - 3);
        if (mode == 1) {
            IsFreeTrial = false;
            load_scene("gameplay-survival");
            return;
        }
        // Saved before the scene is loaded, so the new scene can already read which level to play.
        PlayerData::SetLastPlayedCampaign(GameUtils::GetCampaignID(world, level));
        load_scene("gameplay-campaign");
    };
    // The same as at least 3, the price of a match: 3 starts and leaves 0, while 2 goes to the
    // shop.
    if (PlayerData::Energy() > 2) {
        start();
        return;
    }
    const auto hooks = worldHooks.lock();
    if (!hooks || !hooks->openEnergyShop) {
        nk::log_warning("GameData: not enough energy and no energy shop to open");
        return;
    }
    // Nothing has been spent or loaded yet; both happen inside `start`.
    hooks->openEnergyShop(start);
}

void GameData::LoadMenu() {
    // Set before the load, so it is already true for whatever the menu scene runs first.
    fromGameplay = true;
    load_scene("menu");
}

void GameData::PlayClickButtonSound() const {
    const auto hooks = worldHooks.lock();
    // Sound plays only when the setting is exactly 1. A missing hook is skipped without a log
    // entry, unlike a missing scene loader.
    if (PlayerData::Sound() != 1 || !hooks || !hooks->playSound) return;
    hooks->playSound(0, true);
}

void GameData::PlayUISoundFx(int clip) const {
    const auto hooks = worldHooks.lock();
    if (PlayerData::Sound() != 1 || !hooks || !hooks->playSound) return;
    hooks->playSound(clip, false);
}

void GameData::MuteAudioWhenPlayAds(bool flag) const {
    // Unmuting sets a fixed 0.5 instead of restoring an earlier volume, and the player's sound
    // setting is not consulted.
    if (const auto hooks = worldHooks.lock(); hooks && hooks->setVolume) hooks->setVolume(flag ? 0.0f : 0.5f);
}

// Lives here because it walks the loaded campaign.
bool GameUtils::GetNextWorld(int32_t& world, int32_t& level) {
    // `world` and `level` are both input and output, and change only when the result is true.
    // `instance` is per thread, so a thread that has not set it gets false.
    const GameData* data = GameData::instance;
    if (!data) return false;
    const World* w = data->GetWorld(world);
    if (!w) return false;
    // In a world of 10 levels, level 8 moves on to 9. Level 9 moves to level 0 of the next world,
    // or returns false in the last world.
    if (level < w->LevelCount() - 1) {
        level += 1;
        return true;
    }
    if (world < data->GetWorldCount() - 1) {
        world += 1;
        level = 0;
        return true;
    }
    return false;
}

}  // namespace nockout
