#include <string>

#include "menus/out_menu_ui.h"
#include "menus/settings_panel_ui.h"
#include "data/inventory_system.h"
#include "menu_fixture.h"
#include "menus/armory_ui.h"
#include "platform/ui/panel_registry.h"

namespace nockout::testing {

// The arrival step on one day: which screen it opens and which flags it leaves.
TEST(ArrivalStep, OrderAndFlags) {
    const nk::LocalDate today{2026, 3, 14};
    const nk::LocalDate claimedToday = today, claimedYesterday{2026, 3, 13}, fresh{2017, 12, 20};
    struct Case {
        const char* what;
        nk::LocalDate lastReward;
        bool tryFlag, armory, campaign, promoShown;
        ArrivalAction expect;
        bool tryLeft;  // the try flag afterwards
    };
    const Case cases[] = {
        {"new profile: the daily reward and nothing else", fresh, false, false, false, false, ArrivalAction::DailyReward, false},
        {"a new day beats the try, which waits", claimedYesterday, true, true, false, false, ArrivalAction::DailyReward, true},
        {"back from the try", claimedToday, true, true, true, false, ArrivalAction::TodayTry, false},
        {"armory before the map", claimedToday, false, true, true, false, ArrivalAction::Armory, false},
        {"the map", claimedToday, false, false, true, true, ArrivalAction::Campaign, false},
        {"the deal once a run", claimedToday, false, false, false, false, ArrivalAction::Promotions, false},
        {"nothing when the deal was offered", claimedToday, false, false, false, true, ArrivalAction::None, false},
    };
    for (const Case& c : cases) {
        GameData g;
        g.IsFreeTrial = c.tryFlag;
        g.toArmory = c.armory;
        g.toCampaign = c.campaign;
        g.promotionShow = c.promoShown;
        g.fromGameplay = true;
        EXPECT_EQ(TakeArrivalStep(today, c.lastReward, g), c.expect) << c.what;
        EXPECT_EQ(g.IsFreeTrial, c.tryLeft) << c.what;
        EXPECT_FALSE(g.toArmory || g.toCampaign || g.fromGameplay) << c.what;
        EXPECT_EQ(g.promotionShow, c.promoShown) << c.what;  // only ShowPromotions sets it
    }
}

TEST(SettingsLabels, Texts) {
    EXPECT_EQ(SoundLabel(1), "Sound: [3EBF00FF]ON");
    EXPECT_EQ(SoundLabel(0), "Sound: [BF0000FF]OFF");
    EXPECT_EQ(SoundLabel(7), "Sound: [BF0000FF]OFF");
    EXPECT_EQ(MusicLabel(1), "Music: [3EBF00FF]ON");
    EXPECT_EQ(MusicLabel(0), "Music: [BF0000FF]OFF");
    EXPECT_EQ(BloodLabel(2).value_or(""), "Blood: HIGH");
    EXPECT_FALSE(BloodLabel(3).has_value());
    EXPECT_FALSE(BloodLabel(-1).has_value());
}

// The settings panel cycles its values through the buttons, writes them at once and shows them
// again in a menu built later (as after a restart).
TEST_F(MenuTest, SettingsCycleAndPersist) {
    PlayerData::SetDailyReward("2026:3:14:1");  // claimed today: no automatic panel
    PlayerData::SetBlood(0);
    PanelsController& pc = Menu();
    pc.ShowPanel(PanelsController::kSettings);
    Step(1);
    auto* ui = W().FindObjectOfType<SettingsPanelUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->lbBlood->text, "Blood: LOW");
    const std::string cycle[] = {"Blood: MEDIUM", "Blood: HIGH", "Blood: LOW", "Blood: MEDIUM"};
    for (const std::string& want : cycle) {
        ui->Blood();
        EXPECT_EQ(ui->lbBlood->text, want);
    }
    EXPECT_EQ(PlayerData::Blood(), 1);
    const int sound = PlayerData::Sound();
    ui->Sound();
    EXPECT_EQ(PlayerData::Sound(), sound == 0 ? 1 : 0);
    ui->Sound();
    EXPECT_EQ(PlayerData::Sound(), sound == 0 ? 0 : 1);
    ui->Sound();
    bool musicEvent = false;
    PlayerData::OnMusicChange.Subscribe([&](bool) { musicEvent = true; });
    ui->Music();
    EXPECT_TRUE(musicEvent);
    EXPECT_EQ(PlayerData::Music(), 0);

    // A new menu reads the stored values.
    W().LoadScene(kMenuScene);
    Step(1);
    pc_ = W().FindObjectOfType<PanelsController>();
    pc_->ShowPanel(PanelsController::kSettings);
    Step(1);
    ui = W().FindObjectOfType<SettingsPanelUI>();
    EXPECT_EQ(ui->lbBlood->text, "Blood: MEDIUM");
    EXPECT_EQ(ui->lbMusic->text, "Music: [BF0000FF]OFF");
    EXPECT_EQ(ui->lbSound->text, SoundLabel(sound == 0 ? 1 : 0));
    // Close goes back to the main menu.
    ui->Close();
    EXPECT_EQ(pc_->CurrentPanel(), PanelsController::kOutMenu);
}

// Escape walks back: from a panel to the main menu, then to the quit question, which Escape closes.
TEST_F(MenuTest, EscapeGoesBackOnePanel) {
    PlayerData::SetDailyReward("2026:3:14:1");
    nk::store().SetString("LastDealDate", "2026:3:14:0:0:1");  // bought: no deal promoted on arrival
    PanelsController& pc = Menu();
    pc.ShowPanel(PanelsController::kSettings);
    Key(nk::Key::Escape);
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kOutMenu);
    nk::Object* quit = W().FindByName("QuitDialog");
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(quit->ActiveInHierarchy());
    Key(nk::Key::Escape);
    EXPECT_TRUE(quit->ActiveInHierarchy());
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kOutMenu);
    Key(nk::Key::Escape);
    EXPECT_FALSE(quit->ActiveInHierarchy());
}

// The duel starts from the main menu's button.
TEST_F(MenuTest, TwoPlayersButtonLoadsTheDuel) {
    PlayerData::SetDailyReward("2026:3:14:1");
    Menu();
    Click("2 PLAYERS");
    ASSERT_EQ(loaded_.size(), 1u);
    EXPECT_EQ(loaded_[0], "gameplay-2players");
}

}  // namespace nockout::testing

namespace nockout::testing {

// The arrival step in the real menu: a new day opens the daily reward (and only that); closing it
// brings the main menu; a return from a match opens what the match asked for.
TEST_F(MenuTest, ArrivalOpensTheDailyRewardThenTheMenu) {
    PanelsController& pc = Menu();  // a new profile: the last claim is from 2017
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kDailyReward);
    const nk::PanelEntry* reward = MenuPanels().Find("daily-reward");
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(reward->isOpen(W()));
    EXPECT_TRUE(Tables().promotionShow == false);  // nothing else was offered
    Key(nk::Key::Escape);
    EXPECT_FALSE(reward->isOpen(W()));
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kOutMenu);
}

TEST_F(MenuTest, ReturnFromAMatchOpensWhatItAskedFor) {
    PlayerData::SetDailyReward("2026:3:14:1");
    Tables().promotionShow = true;
    Tables().toArmory = true;
    Tables().fromGameplay = true;
    PanelsController& pc = Menu();
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kArmory);
    EXPECT_TRUE(pc.armory->InLoadout());
    EXPECT_FALSE(Tables().toArmory || Tables().fromGameplay);

    Tables().toCampaign = true;
    W().LoadScene(kMenuScene);
    Step(1);
    pc_ = W().FindObjectOfType<PanelsController>();
    EXPECT_EQ(pc_->CurrentPanel(), PanelsController::kCampaign);
    EXPECT_FALSE(Tables().toCampaign);
}

// The armory badge shows while items came in since the armory last listed them, and clears once
// the armory was opened.
TEST_F(MenuTest, ArmoryBadgeClearsWhenTheArmoryWasSeen) {
    PlayerData::SetDailyReward("2026:3:14:1");
    Tables().promotionShow = true;
    PlayerData::SetLastSeenArmoryCount(InventorySystem::GetInventorySize());
    InventorySystem::AddItem(ItemType::Bow, 4, 0);
    PanelsController& pc = Menu();
    auto* menu = W().FindObjectOfType<OutMenuUI>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->ArmoryIconAlert->ActiveSelf());
    Click("ARMORY");
    Step(3);
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kArmory);
    Key(nk::Key::Escape);
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kOutMenu);
    EXPECT_FALSE(menu->ArmoryIconAlert->ActiveSelf());
}

}  // namespace nockout::testing

#include "menus/rate_game_ui.h"

namespace nockout::testing {

// The prompt with the reward pays 8000 coins once and stops every later prompt.
TEST_F(MenuTest, RatePromptPaysOnceAndStopsPrompting) {
    PlayerData::SetDailyReward("2026:3:14:1");
    Tables().promotionShow = true;
    Menu();
    int storeOpened = 0;
    RateGameUI::StorePageOf(W()) = [&] { ++storeOpened; };
    RateGameUI& rate = EnsureRatePrompt(W());
    rate.Show(1);
    Step(1);
    EXPECT_TRUE(rate.groupRate5stars->ActiveInHierarchy());
    EXPECT_FALSE(rate.groupRateNormal->ActiveInHierarchy());
    const int64_t coins = PlayerData::Coin();
    Click("RATE NOW");
    EXPECT_EQ(PlayerData::Coin(), coins + 8000);
    EXPECT_EQ(PlayerData::PlayerRateGame(), 1);
    EXPECT_EQ(storeOpened, 1);
    EXPECT_FALSE(rate.GetObject().ActiveSelf());
    // The plain prompt pays nothing.
    rate.Show(0);
    Step(1);
    EXPECT_TRUE(rate.groupRateNormal->ActiveInHierarchy());
    Click("RATE NOW");
    EXPECT_EQ(PlayerData::Coin(), coins + 8000);
    RateGameUI::StorePageOf(W()) = nullptr;
}

}  // namespace nockout::testing

#include "platform/ui/ui_canvas.h"

namespace nockout::testing {

// Held upright (a squat 4:5 window and a tall phone), each full menu screen has an arrangement
// of its own: it is drawn at the letter size of a landscape phone (not shrunk to the width), and
// the counters over it read at nearly that scale (their row takes the whole width).
TEST_F(MenuTest, UprightWindowsDrawTheMenuScreensAtThePhonesLetterSize) {
    const char* panels[] = {"main-menu", "settings", "armory", "forge", "armory-item", "campaign", "shop", "free-rewards",
                            "chest-epic", "daily-missions", "daily-reward", "today-deal", "today-try"};
    bool first = true;
    for (nk::Vec2 window : {nk::Vec2{800, 1000}, nk::Vec2{1080, 2340}}) {
        for (const char* name : panels) {
            SCOPED_TRACE(::testing::Message() << name << " at " << window.x << "x" << window.y);
            if (!first) {  // a fresh menu for each screen
                TearDown();
                SetUp();
            }
            first = false;
            W().GetInput().screenSize = window;
            Menu();
            const nk::PanelEntry* e = MenuPanels().Find(name);
            ASSERT_NE(e, nullptr);
            e->open(W());
            Step(120);
            int shown = 0;
            for (nk::UiFit* fit : W().FindObjectsOfType<nk::UiFit>()) {
                if (!fit->GetObject().ActiveInHierarchy()) continue;
                SCOPED_TRACE(fit->GetObject().name);
                if (fit->followScreen) {
                    EXPECT_GE(fit->DrawnScale(), 0.93f);
                    continue;
                }
                ++shown;
                EXPECT_GE(fit->DrawnScale(), 0.999f);
            }
            EXPECT_GE(shown, 1);
        }
    }
}

}  // namespace nockout::testing

namespace nockout::testing {

// On a tablet (1024x768) the screens keep their landscape arrangements at different scales (a
// full screen shrinks to show whole, a settings panel or a window does not): the counters over
// each read at the scale of the screen they sit over.
TEST_F(MenuTest, TheCountersReadAtTheScaleOfTheScreenUnderThem) {
    struct Row {
        const char* panel;
        const char* screen;  // the fitted root of what is shown on top
        float scale;
    };
    const Row rows[] = {
        {"armory", "Armory", 1440.0f / 1920},
        {"campaign", "Campaign", 1440.0f / 1780},
        {"settings", "Settings", 1},
        {"main-menu", "OutMenu", 1440.0f / 1560},
        {"shop", "ShopPanel", 1440.0f / 1660},  // the window and its margins
    };
    bool first = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panel);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        W().GetInput().screenSize = {1024, 768};
        Menu();
        MenuPanels().Find(r.panel)->open(W());
        Step(120);
        nk::UiFit* screen = nullptr;
        nk::UiFit* counters = nullptr;
        for (nk::UiFit* fit : W().FindObjectsOfType<nk::UiFit>()) {
            const nk::Object& o = fit->GetObject();
            if (o.name == "CurrencyGroup") counters = fit;
            if (o.name == r.screen || (o.Parent() && o.Parent()->name == r.screen)) screen = fit;
        }
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(counters, nullptr);
        EXPECT_NEAR(screen->DrawnScale(), r.scale, 1e-3f);
        EXPECT_NEAR(counters->DrawnScale(), r.scale, 1e-3f);
    }
}

}  // namespace nockout::testing

#include <algorithm>
#include <map>

namespace nockout::testing {

namespace {

// The window of a screen: its largest panel picture shown, in interface pixels.
struct Shown {
    nk::UiRect panel;
    float buttonsSpan = 0;  // from the middle of the highest text or button on it to the lowest one's
    // Where each text and button on it stands, as a share of the window's height from its middle.
    std::map<const nk::Object*, float> heights;
};

Shown shown_window(nk::World& w) {
    Shown out;
    float tallest = -1;
    const nk::UiFit* screen = nullptr;
    // On the screen shown last (a window opened over the menu, not one under it).
    for (nk::UiSprite* s : w.FindObjectsOfType<nk::UiSprite>()) {
        if (!s->GetObject().ActiveInHierarchy() || s->picture.rfind("ui_panel", 0) != 0) continue;
        const nk::UiFit* fit = s->GetObject().GetInParent<nk::UiFit>();
        if (!fit || (screen && fit->ShownAt() < screen->ShownAt())) continue;
        const nk::UiRect r = s->UiBounds();
        if (fit != screen || r.Size().y > tallest) {
            tallest = r.Size().y;
            out.panel = r;
            screen = fit;
        }
    }
    // Its own texts and buttons, not those of the screen under it.
    float top = -1e9f, foot = 1e9f;
    for (nk::Widget* wgt : w.FindObjectsOfType<nk::Widget>()) {
        const nk::Object& o = wgt->GetObject();
        if (!o.ActiveInHierarchy() || o.GetInParent<nk::UiFit>() != screen) continue;
        if (!dynamic_cast<nk::Label*>(wgt) && !o.Get<nk::Button>()) continue;
        const nk::Vec2 c = wgt->UiBounds().Center();
        if (!out.panel.Contains(c)) continue;
        top = std::max(top, c.y);
        foot = std::min(foot, c.y);
        out.heights[&o] = (c.y - out.panel.Center().y) / out.panel.Size().y;
    }
    out.buttonsSpan = top > foot ? top - foot : 0;
    return out;
}

}  // namespace

// On a tall phone the windows in the middle take its height instead of leaving wide bands above
// and below: the window grows and what is on it spreads out with it (its buttons keep their
// share of the window's height), and turned back to landscape each window is as it was.
TEST_F(MenuTest, TheWindowsInTheMiddleUseATallPhonesHeight) {
    struct Row {
        const char* panel;
        float share;  // of the tall phone's height the window takes at least
    };
    const Row rows[] = {{"settings", 0.38f}, {"campaign", 0.5f}, {"daily-missions", 0.62f}, {"shop", 0.62f},
                        {"energy", 0.62f}, {"leaderboard", 0.6f}, {"today-deal", 0.62f}, {"today-try", 0.62f},
                        {"armory-item", 0.62f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panel);
        OpenAfresh(r.panel, {2340, 1080});
        const Shown wide = shown_window(W());
        W().GetInput().screenSize = {800, 1000};
        Step(3);
        const Shown squat = shown_window(W());
        W().GetInput().screenSize = {1080, 2340};
        Step(3);
        const Shown tall = shown_window(W());
        const nk::UiCanvas* canvas = nullptr;
        for (nk::UiCanvas* c : W().FindObjectsOfType<nk::UiCanvas>()) canvas = c;
        ASSERT_NE(canvas, nullptr);
        const float height = canvas->VisibleSize().y;
        EXPECT_GE(tall.panel.Size().y, r.share * height);
        ASSERT_GT(squat.buttonsSpan, 0);
        EXPECT_GE(tall.buttonsSpan / tall.panel.Size().y, 0.9f * squat.buttonsSpan / squat.panel.Size().y)
            << "what is on the window spreads with it";
        for (const auto& [part, share] : tall.heights) {
            const auto was = squat.heights.find(part);
            if (was == squat.heights.end()) continue;
            EXPECT_NEAR(share, was->second, 0.04f) << part->name << " keeps its place on the window";
        }
        EXPECT_LT(tall.panel.max.y, height / 2) << "the window stays inside the phone";
        EXPECT_GT(tall.panel.min.y, -height / 2);
        W().GetInput().screenSize = {2340, 1080};
        Step(3);
        const Shown back = shown_window(W());
        EXPECT_NEAR(back.panel.min.x, wide.panel.min.x, 0.01f);
        EXPECT_NEAR(back.panel.min.y, wide.panel.min.y, 0.01f);
        EXPECT_NEAR(back.panel.max.x, wide.panel.max.x, 0.01f);
        EXPECT_NEAR(back.panel.max.y, wide.panel.max.y, 0.01f);
        EXPECT_NEAR(back.buttonsSpan, wide.buttonsSpan, 0.01f);
    }
}

}  // namespace nockout::testing
