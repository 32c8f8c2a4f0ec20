#include <set>

#include "menus/campaign_ui.h"
#include "menu_fixture.h"

namespace nockout::testing {

class CampaignMapTest : public MenuTest {
protected:
    CampaignUI& Open() {
        PlayerData::SetDailyReward("2026:3:14:1");
        Tables().promotionShow = true;
        PanelsController& pc = Menu();
        pc.ShowPanel(PanelsController::kCampaign);
        Step(2);
        map_ = W().FindObjectOfType<CampaignUI>();
        EXPECT_NE(map_, nullptr);
        return *map_;
    }
    LevelItem& Box(int world, int level) { return *map_->worlds[static_cast<size_t>(world)]->items[static_cast<size_t>(level)]; }
    int Yellow(LevelItem& b) {
        int n = 0;
        for (auto& s : b.sprStar) n += s->picture == "ui_campain_box_star_yellow" ? 1 : 0;
        return n;
    }
    void Settle() { Step(120); }

    CampaignUI* map_ = nullptr;
};

// One page per world with a box per level; stars and locks as the profile has them.
TEST_F(CampaignMapTest, PagesAndLocks) {
    PlayerData::UpdateCampaignProgress(0, 0, 3);
    PlayerData::UpdateCampaignProgress(0, 1, 0);  // a level enters unlocked with no stars
    PlayerData::UpdateCampaignProgress(0, 1, 1);
    PlayerData::UpdateCampaignProgress(0, 2, 0);
    CampaignUI& map = Open();
    ASSERT_EQ(map.worlds.size(), static_cast<size_t>(Tables().GetWorldCount()));
    for (int w = 0; w < Tables().GetWorldCount(); ++w) {
        EXPECT_EQ(map.worlds[static_cast<size_t>(w)]->WordID, w);
        int shown = 0;
        for (auto& item : map.worlds[static_cast<size_t>(w)]->items) shown += item->GetObject().ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, Tables().GetWorld(w)->LevelCount());
    }
    EXPECT_EQ(Yellow(Box(0, 0)), 3);
    EXPECT_EQ(Yellow(Box(0, 1)), 1);
    EXPECT_TRUE(Box(0, 2).unlocked);
    EXPECT_EQ(Yellow(Box(0, 2)), 0);
    EXPECT_EQ(Box(0, 2).lbLevel->text, "3");
    EXPECT_FALSE(Box(0, 3).unlocked);
    EXPECT_EQ(Box(0, 3).sprItem->picture, "ui_campain_box_map_locked");
    EXPECT_FALSE(Box(0, 3).lbLevel->GetObject().ActiveSelf());
    EXPECT_FALSE(Box(1, 0).unlocked);

    // A locked box ignores the tap; an open one starts the level and spends its energy.
    const int energy = PlayerData::Energy();
    Box(0, 3).GetObject().Get<nk::Button>()->Click();
    EXPECT_TRUE(loaded_.empty());
    Box(0, 2).GetObject().Get<nk::Button>()->Click();
    ASSERT_EQ(loaded_.size(), 1u);
    EXPECT_EQ(loaded_[0], "gameplay-campaign");
    EXPECT_EQ(PlayerData::Energy(), energy - 3);
    EXPECT_EQ(PlayerData::LastPlayedCampaign(), 2);
}

// The arrows move a world at a time and switch off at the ends; the name and backdrop follow.
TEST_F(CampaignMapTest, ArrowsAndCentring) {
    CampaignUI& map = Open();
    Settle();
    EXPECT_EQ(map.CenteredWorld(), 0);
    EXPECT_EQ(map.lbWorld->text, Tables().GetWorld(0)->name);
    EXPECT_EQ(map.sprLeft->picture, "ui_campain_btn_back");
    EXPECT_FALSE(map.sprLeft->GetObject().Get<nk::Button>()->touchEnabled);
    EXPECT_EQ(map.sprRight->picture, "ui_campain_btn_next");
    map.PrevWorld();
    Settle();
    EXPECT_EQ(map.CenteredWorld(), 0);
    map.sprRight->GetObject().Get<nk::Button>()->Click();
    Settle();
    EXPECT_EQ(map.CenteredWorld(), 1);
    EXPECT_EQ(map.lbWorld->text, Tables().GetWorld(1)->name);
    EXPECT_EQ(AnimatedBackgroundController::instance->showingBG, 1);
    EXPECT_EQ(map.sprLeft->picture, "ui_campain_btn_next");
    EXPECT_TRUE(map.sprLeft->GetObject().Get<nk::Button>()->touchEnabled);
    const int last = Tables().GetWorldCount() - 1;
    for (int i = 0; i < last + 2; ++i) {
        map.NextWorld();
        Settle();
    }
    EXPECT_EQ(map.CenteredWorld(), last);
    EXPECT_EQ(map.sprRight->picture, "ui_campain_btn_back");
    EXPECT_FALSE(map.sprRight->GetObject().Get<nk::Button>()->touchEnabled);
    // The page is kept when the panel is left and opened again.
    Key(nk::Key::Escape);
    EXPECT_EQ(pc_->CurrentPanel(), PanelsController::kOutMenu);
    pc_->ShowPanel(PanelsController::kCampaign);
    Step(1);
    EXPECT_EQ(map.CenteredWorld(), last);
}

}  // namespace nockout::testing

namespace nockout::testing {

// The map always shows the way on: where a new player starts, what opens a locked level or world;
// a locked box shows its padlock without stars across it.
TEST_F(CampaignMapTest, LockedLevelsAndWorldsSayWhatOpensThem) {
    CampaignUI& map = Open();
    Settle();
    EXPECT_EQ(map.lbHint->text, "Tap level 1 to start the campaign");
    for (auto& s : Box(0, 3).sprStar) EXPECT_FALSE(s->GetObject().ActiveSelf());
    for (auto& s : Box(0, 0).sprStar) EXPECT_TRUE(s->GetObject().ActiveSelf());
    Box(0, 3).GetObject().Get<nk::Button>()->Click();
    Step(1);
    EXPECT_EQ(map.lbHint->text, "Win level 3 to open level 4");
    EXPECT_TRUE(loaded_.empty());
    map.NextWorld();
    Settle();
    EXPECT_EQ(map.CenteredWorld(), 1);
    EXPECT_EQ(map.lbHint->text, "Finish world 1 to open this world");
    Box(1, 0).GetObject().Get<nk::Button>()->Click();
    EXPECT_EQ(map.lbHint->text, "Finish world 1 to open this world");
    // Once the first level is won the first page needs no hint.
    map.PrevWorld();
    PlayerData::UpdateCampaignProgress(0, 0, 2);
    Settle();
    EXPECT_EQ(map.lbHint->text, "");
}

}  // namespace nockout::testing

namespace nockout::testing {

// The map turns with the window: upright it shows four columns of five rows, and either way the
// world shown stays centred, every box of its page inside the view and the arrows still turn
// the pages.
TEST_F(CampaignMapTest, TheMapTurnsWithTheWindowAndKeepsItsWorld) {
    W().GetInput().screenSize = {2340, 1080};
    CampaignUI& map = Open();
    Settle();
    map.NextWorld();
    Settle();
    ASSERT_EQ(map.CenteredWorld(), 1);
    nk::ScrollView* view = map.scrollView.get();
    ASSERT_NE(view, nullptr);
    auto everyBoxInView = [&](int world) {
        int inside = 0, shown = 0;
        for (auto& item : map.worlds[static_cast<size_t>(world)]->items) {
            auto* box = item->GetObject().Get<nk::UiSprite>();
            if (!item->GetObject().ActiveSelf() || !box) continue;
            ++shown;
            const nk::UiRect r = box->UiBounds();
            inside += view->ViewportContains(r.min) && view->ViewportContains(r.max) ? 1 : 0;
        }
        EXPECT_GT(shown, 0);
        return inside == shown;
    };
    auto columns = [&](int world) {
        std::set<int> xs;
        for (auto& item : map.worlds[static_cast<size_t>(world)]->items)
            if (item->GetObject().ActiveSelf()) xs.insert(nk::RoundToInt(item->GetObject().LocalPosition().x));
        return xs.size();
    };
    EXPECT_TRUE(everyBoxInView(1));
    EXPECT_EQ(columns(1), 5u);

    W().GetInput().screenSize = {800, 1000};
    Step(2);
    EXPECT_EQ(map.CenteredWorld(), 1);
    EXPECT_TRUE(everyBoxInView(1));
    EXPECT_EQ(columns(1), 4u);
    map.NextWorld();
    Settle();
    EXPECT_EQ(map.CenteredWorld(), 2);
    EXPECT_TRUE(everyBoxInView(2));
    EXPECT_EQ(map.lbWorld->text, Tables().GetWorld(2)->name);

    W().GetInput().screenSize = {2340, 1080};
    Step(2);
    EXPECT_EQ(map.CenteredWorld(), 2);
    EXPECT_TRUE(everyBoxInView(2));
    EXPECT_EQ(columns(2), 5u);
}

}  // namespace nockout::testing
