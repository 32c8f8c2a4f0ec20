#pragma once
// The game's tables: the campaign, the item templates, the loading tips, base health and mana,
// and today's try offer. A plain object: the engine behaviour that keeps it across scenes holds
// one and sets `instance`; tests build their own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign.h"
#include "data/item_catalogue.h"
#include "platform/core/local_clock.h"
#include "platform/core/world.h"

namespace nockout {

class DailyMissionController;  // progression/daily_mission.h

// What starting a match needs from the scenes, the shop and the audio of one world. Filled in by
// that world's objects that own those (the boot object, the shop, the scene registry); an empty
// hook is logged and skipped.
struct GameDataHooks {
    std::function<void(const std::string& scene)> loadScene;
    // Opens the energy shop; `onBought` starts the match once energy was bought.
    std::function<void(std::function<void()> onBought)> openEnergyShop;
    // Plays a clip of the effect table once: on the click source when `click`, else on the
    // interface-effects source.
    std::function<void(int clip, bool click)> playSound;
    // Volume of both interface sources.
    std::function<void(float volume)> setVolume;
};

// The hooks of `world`, made empty with it and gone with it.
[[nodiscard]] inline GameDataHooks& HooksOf(nk::World& world) { return world.Context<GameDataHooks>(); }

// The today's-try record "year:month:day:tries:outfit:bow:claim".
struct TodayTry {
    nk::LocalDate date;
    int32_t tryCount = 0;
    int32_t outfit = 0;
    int32_t bow = 0;
    int32_t claim = 0;
};

class GameData {
public:
    static inline thread_local GameData* instance = nullptr;

    static inline const std::string kTodayTryKey = "TodayTryData";
    static inline const std::string kTodayTryDefault = "2019:10:8:0:0:0:0";

    std::vector<World> worldList;
    ItemCatalogue catalogue;
    std::vector<std::string> tipPool;  // entry 0 is for players who should try survival
    int32_t PlayerBaseHealth = 100;
    int32_t PlayerBaseMana = 50;

    bool fromGameplay = false;
    bool toCampaign = false;
    bool toArmory = false;
    bool promotionShow = false;
    bool IsFreeTrial = false;

    // The hooks of the world whose scenes, shop and sounds these tables start (UseHooksOf), held
    // weakly: once that world is gone the tables start nothing and say so in the log. A copy of
    // the tables keeps them; a copy for another thread drops them (reset()).
    std::weak_ptr<GameDataHooks> worldHooks;
    void UseHooksOf(nk::World& world) { worldHooks = world.WeakContext<GameDataHooks>(); }
    // A scene loader is there to take LoadGame's and LoadMenu's scene.
    [[nodiscard]] bool CanLoadScenes() const {
        const auto h = worldHooks.lock();
        return h && h->loadScene;
    }
    // The daily missions of the whole run, made and day-checked at start (StartDailyMissions).
    std::shared_ptr<DailyMissionController> dmController;

    // Reads items.json, campaign.json and tips.json from `dir` and checks that every id the
    // campaign names exists. Throws nk::ContentError naming the file and field.
    [[nodiscard]] static GameData LoadContent(const std::filesystem::path& dir);
    // Parses tips.json: an array of at least two non-empty texts (throws nk::ContentError).
    [[nodiscard]] static std::vector<std::string> ParseTips(const std::string& text, const std::string& file);
    // The content folder the game was built with, or $NOCKOUT_CONTENT_DIR.
    [[nodiscard]] static std::filesystem::path DefaultContentDir();
    // Parses the campaign table into worldList (throws nk::ContentError).
    void LoadGameData(const std::string& levelMapJson, const std::string& file = "campaign.json");
    // Checks the campaign's boss ids against the catalogue (throws nk::ContentError).
    void CheckCampaignItems(const std::string& file) const;

    // The start-up steps that need the store, in order: inventory, energy catch-up, try offer.
    // Throws StoredDataError for a stored text that no longer reads; nothing is written over it.
    void StartUp();

    [[nodiscard]] int32_t GetWorldCount() const noexcept { return static_cast<int32_t>(worldList.size()); }
    // nullptr when out of range.
    [[nodiscard]] const World* GetWorld(int32_t id) const noexcept;
    [[nodiscard]] const Level* GetLevel(int32_t campaign) const noexcept;

    [[nodiscard]] const BowTemplateData* GetBowTemplate(int32_t id) const noexcept { return catalogue.BowTemplate(id); }
    [[nodiscard]] const JewelTemplateData* GetJewelTemplate(int32_t id) const noexcept {
        return catalogue.JewelTemplate(id);
    }
    // Both colour variants share one template; the side a fighter stands on picks the colours.
    [[nodiscard]] const OutfitTemplate* GetStickmanTemplate(int32_t id, bool /*blue*/) const noexcept {
        return catalogue.Outfit(id);
    }

    // Random ids by rank; -1 when no template passes.
    [[nodiscard]] int32_t GetRandomStickmanIDByRank(int32_t rank, bool blue) const;
    [[nodiscard]] int32_t GetRandomBowIDByRank(int32_t rank) const;
    [[nodiscard]] int32_t GetRandomJewelIDByRank(int32_t rank) const;
    [[nodiscard]] int32_t GetRandomStickmanIDByRankEqualOrLower(int32_t rank, bool blue, bool nodamageattacker) const;
    [[nodiscard]] int32_t GetRandomBowIDByRankEqualOrLower(int32_t rank, bool nomultiarrow) const;
    [[nodiscard]] int32_t GetRandomJewelIDByRankEqualOrLower(int32_t rank, bool nodamageattacker) const;

    [[nodiscard]] float GetPlayerHealth(int32_t pLevel) const noexcept;
    [[nodiscard]] float GetPlayerMana(int32_t pLevel) const noexcept;

    // Today's try record; each read throws StoredDataError when the stored text does not parse.
    [[nodiscard]] static TodayTry GetTodayTry();
    [[nodiscard]] static int32_t TryCount() { return GetTodayTry().tryCount; }
    [[nodiscard]] static int32_t TryOutfit() { return GetTodayTry().outfit; }
    [[nodiscard]] static int32_t TryBow() { return GetTodayTry().bow; }
    [[nodiscard]] static int32_t TryClaim() { return GetTodayTry().claim; }
    [[nodiscard]] static nk::LocalDate TryDate() { return GetTodayTry().date; }
    [[nodiscard]] static std::string LastTryData();
    static void ModifyTryDate(int32_t numTry, int32_t claim);
    // Draws a new offer (rank 4 or 5 outfit and bow) when the stored one is from an earlier day.
    void CheckAndSetupNewTodayTry() const;
    [[nodiscard]] static std::string FormatTodayTry(const TodayTry& t);
    [[nodiscard]] static TodayTry ParseTodayTry(const std::string& text);

    // Modes: 0 campaign, 1 survival, 2 two players, 3 today's free survival trial. Campaign and
    // survival cost 3 energy, or open the energy shop when fewer are left.
    void LoadGame(int32_t mode, int32_t world, int32_t level);
    void LoadMenu();

    void PlayClickButtonSound() const;
    void PlayUISoundFx(int clip) const;
    void MuteAudioWhenPlayAds(bool flag) const;

private:
    void load_scene(const std::string& scene) const;
};

}  // namespace nockout
