// The first scene: the kept game-data object and loader, the start-up steps, the loading panel
// with its bar, percentage and tip, and the scene changes that go through it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"
#include "services/boot.h"
#include "services/goad.h"
#include "services/keep_across_scenes.h"

using namespace nockout;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/nk-boot-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        nk::set_data_dir(dir_);
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        nk::set_log_quiet(true);
        nk::rng().Seed(77);
        InventorySystem::DeleteInventory();
        InventorySystem::NextUniqueID = 0;
        PlayerData::DevelopmentShortcuts = false;
        GameDataHolder::startUps = 0;
        data_ = std::make_unique<GameData>(GameData::LoadContent(GameData::DefaultContentDir()));
        world_ = std::make_unique<nk::World>();
        // Stand-ins for the match scenes, so loads can be watched without building a battle.
        for (const char* s : {"gameplay-2players", "gameplay-campaign", "gameplay-survival"})
            world_->RegisterScene(s, [this, s](nk::World& w) {
                w.Create(std::string("built ") + s);
                built_.push_back(s);
            });
        (void)nk::take_log_lines();
    }
    void TearDown() override {
        world_.reset();
        GameData::instance = nullptr;
        InventorySystem::DeleteInventory();
        PlayerData::DevelopmentShortcuts = false;
        nk::set_store(nullptr);
        std::filesystem::remove_all(dir_);
    }
    void Boot(const std::string& first = "") {
        BootSettings b;
        b.data = data_.get();
        b.firstScene = first;
        b.ads = AdsMode::Instant;
        RegisterBootScene(*world_, b);
        world_->LoadScene(kBootScene);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(kFrame);
    }
    // Steps until no load is running (bounded).
    int StepUntilLoaded() {
        int n = 0;
        do {
            Step();
            ++n;
        } while (GameLoader::instance && GameLoader::instance->Loading() && n < 100);
        return n;
    }

    std::filesystem::path dir_;
    std::unique_ptr<nk::SettingsStore> store_;
    std::unique_ptr<GameData> data_;
    std::unique_ptr<nk::World> world_;
    std::vector<std::string> built_;
};

}  // namespace

TEST(LoadingText, PercentageKeepsTwoDigitsAndTwoDecimals) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "00.00%"}, {0.05f, "05.00%"}, {0.456f, "45.60%"}, {0.3f, "30.00%"}, {1.0f, "100.00%"}};
    for (auto [p, want] : cases) EXPECT_EQ(LoadPercentText(p), want) << p;
}

TEST_F(BootTest, TheTipForSurvivalGoesToPlayersWhoShouldTryIt) {
    const std::vector<std::string> pool{"survival", "a", "b", "c"};
    struct Case {
        int32_t survival;
        bool sixthLevelUnlocked;
        bool firstTip;
    };
    const Case cases[] = {{0, true, true}, {4, true, true}, {5, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        PlayerData::SetLevelSurvival(c.survival);
        PlayerData::SetUnlockedCampaign(c.sixthLevelUnlocked ? "0:3-1:2-2:1-3:1-4:1-5:0" : "0:3-1:0");
        std::set<std::string> seen;
        for (int i = 0; i < 60; ++i) seen.insert(ChooseTip(pool));
        if (c.firstTip) {
            EXPECT_EQ(seen, std::set<std::string>{"survival"}) << c.survival;
        } else {
            // Drawn from the others only, and all of them come up.
            EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"})) << c.survival;
        }
    }
    // A pool too small to draw from shows no tip and says so.
    (void)nk::take_log_lines();
    EXPECT_EQ(ChooseTip({}), "");
    EXPECT_EQ(ChooseTip({"only"}), "");
    EXPECT_EQ(nk::take_log_lines().size(), 2u);
}

TEST_F(BootTest, TheFirstStartRunsItsStepsOnceAndOpensTheFirstSceneBehindThePanel) {
    Boot("gameplay-campaign");
    // The game-data object claims its place when created, the loader when it starts.
    ASSERT_NE(GameDataHolder::instance, nullptr);
    EXPECT_EQ(GameLoader::instance, nullptr);
    EXPECT_EQ(GameData::instance, data_.get());
    // Before anything else shows: the default loadout, full energy, today's try drawn.
    EXPECT_EQ(GameDataHolder::startUps, 1);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 3);
    EXPECT_EQ(PlayerData::Energy(), 60);
    EXPECT_GE(PlayerData::LastTimeChangeEnergy(), 0);
    EXPECT_GT(GameData::TryDate(), GameData::ParseTodayTry(GameData::kTodayTryDefault).date);

    Step();  // the loader starts: the panel shows from the first step of the load
    ASSERT_NE(GameLoader::instance, nullptr);
    GameLoader& loader = *GameLoader::instance;
    ASSERT_TRUE(loader.LoadPanel);
    EXPECT_TRUE(loader.LoadPanel->ActiveSelf());
    EXPECT_EQ(loader.lbTip->text.rfind("TIP: ", 0), 0u);
    EXPECT_GT(loader.lbTip->text.size(), 5u);
    std::vector<float> shown;
    while (loader.LoadPanel->ActiveSelf() && shown.size() < 50) {
        shown.push_back(loader.ShownProgress());
        // The bar and the label follow the progress.
        EXPECT_EQ(loader.sprLoad->size.x, std::nearbyint(loader.ShownProgress() * GameLoader::kBarWidth));
        EXPECT_EQ(loader.lbLoad->text, LoadPercentText(loader.ShownProgress()));
        Step();
    }
    EXPECT_FALSE(loader.LoadPanel->ActiveSelf());
    EXPECT_GE(shown.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(built_, std::vector<std::string>{"gameplay-campaign"});
    EXPECT_EQ(world_->CurrentScene(), "gameplay-campaign");
    // The kept objects came along.
    EXPECT_NE(GameLoader::instance, nullptr);
    EXPECT_NE(GameDataHolder::instance, nullptr);
    EXPECT_NE(GOAD::instance, nullptr);
}

TEST_F(BootTest, ASecondLoaderOrGameDataDestroysItselfAndChangesNothing) {
    Boot("gameplay-2players");
    StepUntilLoaded();
    GameLoader* loader = GameLoader::instance;
    GameDataHolder* holder = GameDataHolder::instance;
    InventorySystem::AddItem(ItemType::Bow, 1, 0);
    const int items = InventorySystem::GetInventorySize();
    PlayerData::SetEnergy(10);
    // A scene that brings its own copies, as the first scene does when loaded again.
    world_->LoadScene(kBootScene);
    Step(3);
    EXPECT_EQ(GameLoader::instance, loader);
    EXPECT_EQ(GameDataHolder::instance, holder);
    EXPECT_EQ(GameData::instance, data_.get());
    EXPECT_EQ(GameDataHolder::startUps, 1);
    EXPECT_EQ(InventorySystem::GetInventorySize(), items);
    EXPECT_EQ(PlayerData::Energy(), 10);
    EXPECT_EQ(world_->FindObjectsOfType<GameLoader>().size(), 1u);
    EXPECT_EQ(world_->FindObjectsOfType<GameDataHolder>().size(), 1u);
    EXPECT_EQ(world_->FindObjectsOfType<GOAD>().size(), 1u);
    // The copy started no load of its own.
    EXPECT_EQ(built_.size(), 1u);
}

TEST_F(BootTest, MatchesAndTheMenuLoadThroughThePanel) {
    Boot("gameplay-2players");
    StepUntilLoaded();
    built_.clear();
    GameData& gd = *GameData::instance;

    // Campaign: 3 energy spent, the level recorded, its scene behind the panel.
    gd.LoadGame(0, 1, 4);
    EXPECT_EQ(PlayerData::Energy(), 57);
    EXPECT_EQ(PlayerData::LastPlayedCampaign(), 104);
    Step();
    EXPECT_TRUE(GameLoader::instance->LoadPanel->ActiveSelf());
    StepUntilLoaded();
    EXPECT_EQ(built_.back(), "gameplay-campaign");
    EXPECT_FALSE(GameLoader::instance->LoadPanel->ActiveSelf());

    // Two players spends nothing.
    gd.LoadGame(2, 0, 0);
    StepUntilLoaded();
    EXPECT_EQ(built_.back(), "gameplay-2players");
    EXPECT_EQ(PlayerData::Energy(), 57);

    // Without the menu scene, the way back leads to the duel.
    gd.LoadMenu();
    StepUntilLoaded();
    EXPECT_TRUE(gd.fromGameplay);
    EXPECT_EQ(world_->CurrentScene(), "gameplay-2players");
    world_->RegisterScene("menu", [this](nk::World&) { built_.push_back("menu"); });
    gd.LoadMenu();
    StepUntilLoaded();
    EXPECT_EQ(world_->CurrentScene(), "menu");
}

TEST_F(BootTest, ThePanelWaitsForOutsideWork) {
    float work = 0.2f;
    BootSettings b;
    b.data = data_.get();
    b.firstScene = "gameplay-2players";
    RegisterBootScene(*world_, b);
    world_->LoadScene(kBootScene);
    world_->FindObjectOfType<GameLoader>()->workProgress = [&] { return work; };
    Step(10);
    // The scene is built but the pictures are not: the panel stays, showing the smaller value.
    EXPECT_EQ(world_->CurrentScene(), "gameplay-2players");
    EXPECT_TRUE(GameLoader::instance->LoadPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(GameLoader::instance->ShownProgress(), 0.2f);
    EXPECT_EQ(GameLoader::instance->lbLoad->text, "20.00%");
    work = 1.0f;
    Step();
    EXPECT_FALSE(GameLoader::instance->LoadPanel->ActiveSelf());

    // A load that is over at once (a name the platform refuses) hides the panel before any
    // progress shows.
    GameLoader::instance->LoadScene("no such scene");
    EXPECT_FALSE(GameLoader::instance->LoadPanel->ActiveSelf());
    EXPECT_FALSE(GameLoader::instance->Loading());
    EXPECT_EQ(GameLoader::instance->ShownProgress(), 0.0f);
}

TEST_F(BootTest, KeptObjectsExistOnceAcrossSceneLoads) {
    nk::Object* first = world_->Create("kept");
    first->Add<KeepAcrossScenes>();
    nk::Object* second = world_->Create("kept again");
    second->Add<KeepAcrossScenes>();
    Step();
    EXPECT_EQ(world_->FindByName("kept again"), nullptr);
    world_->LoadScene("gameplay-2players");
    EXPECT_EQ(world_->FindByName("kept"), first);
    EXPECT_EQ(KeepAcrossScenes::instance, first->Get<KeepAcrossScenes>());
}

TEST_F(BootTest, SpaceResetsTheProfileOnlyWithTheDevelopmentShortcuts) {
    Boot("gameplay-2players");
    StepUntilLoaded();
    PlayerData::SetCoin(500);
    world_->GetInput().KeyPress(nk::Key::Space);
    Step();
    EXPECT_EQ(PlayerData::Coin(), 500);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 3);

    PlayerData::DevelopmentShortcuts = true;
    world_->GetInput().KeyPress(nk::Key::Space);
    Step();
    EXPECT_EQ(PlayerData::Coin(), 0);
    EXPECT_EQ(InventorySystem::GetInventorySize(), 0);
}

TEST_F(BootTest, InterfaceSoundsFollowTheSoundSettingAndGoQuietForAdverts) {
    Boot("gameplay-2players");
    StepUntilLoaded();
    GameDataHolder& h = *GameDataHolder::instance;
    const auto before = nk::audio().History().size();
    nk::ButtonSoundsOf(*world_).click();
    GameData::instance->PlayUISoundFx(4);
    EXPECT_EQ(nk::audio().History().size(), before + 2);
    PlayerData::SetSound(0);
    nk::ButtonSoundsOf(*world_).click();
    GameData::instance->PlayUISoundFx(4);
    EXPECT_EQ(nk::audio().History().size(), before + 2);

    GameData::instance->MuteAudioWhenPlayAds(true);
    EXPECT_EQ(h.SourceButtonClick->volume, 0.0f);
    EXPECT_EQ(h.SourceAudioFX->volume, 0.0f);
    GameData::instance->MuteAudioWhenPlayAds(false);
    EXPECT_EQ(h.SourceButtonClick->volume, 0.5f);
    EXPECT_EQ(h.SourceAudioFX->volume, 0.5f);
}

// The panel can be held on screen for a look (asked while a load still runs, it waits for that
// load to end), and on a window held upright its bar and tip take the window's width: the bar
// keeps its share of progress whatever its width, and the window turning back restores it.
TEST_F(BootTest, ThePanelHeldUprightKeepsItsBarInsideTheWindow) {
    world_->GetInput().screenSize = {800, 1000};
    Boot("gameplay-2players");
    Step();
    ASSERT_NE(GameLoader::instance, nullptr);
    GameLoader& loader = *GameLoader::instance;
    ASSERT_TRUE(loader.Loading());
    loader.Hold(0.6f);
    StepUntilLoaded();
    Step(2);
    ASSERT_TRUE(loader.LoadPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(loader.ShownProgress(), 0.6f);
    EXPECT_EQ(loader.lbLoad->text, "60.00%");
    EXPECT_FALSE(loader.lbTip->text.empty());
    auto* canvas = loader.LoadPanel->GetInParent<nk::UiCanvas>();
    ASSERT_NE(canvas, nullptr);
    const float halfWidth = canvas->VisibleSize().x / 2;
    nk::UiSprite* back = loader.LoadPanel->Find("BarBack")->Get<nk::UiSprite>();
    for (nk::Widget* wgt : {static_cast<nk::Widget*>(back), static_cast<nk::Widget*>(loader.lbTip.get())}) {
        const nk::UiRect r = wgt->UiBounds();
        EXPECT_GE(r.min.x, -halfWidth);
        EXPECT_LE(r.max.x, halfWidth);
    }
    EXPECT_GE(loader.LoadPanel->LocalScale().x, 0.999f) << "the phone's letter size";
    EXPECT_NEAR(loader.sprLoad->size.x, std::nearbyint(0.6f * loader.BarWidth()), 0.5f);
    EXPECT_NEAR(loader.sprLoad->UiBounds().min.x, back->UiBounds().min.x, 1.0f) << "the fill starts at the bar's left end";

    world_->GetInput().screenSize = {1920, 1080};
    Step(2);
    EXPECT_FLOAT_EQ(loader.BarWidth(), GameLoader::kBarWidth);
    EXPECT_NEAR(loader.sprLoad->size.x, std::nearbyint(0.6f * GameLoader::kBarWidth), 0.5f);
    EXPECT_NEAR(loader.sprLoad->UiBounds().min.x, back->UiBounds().min.x, 1.0f);
}
