#include <algorithm>
#include <set>

#include "combat/stickman.h"
#include "data/inventory_system.h"
#include "menus/armory_item_stats_ui.h"
#include "menus/armory_ui.h"
#include "menus/craft_congrats_ui.h"
#include "menus/out_menu_ui.h"
#include "platform/core/local_clock.h"
#include "platform/ui/ui_canvas.h"
#include "progression/chests.h"
#include "menu_fixture.h"

namespace nockout::testing {

TEST(ForgeOffer, RanksGiveTheOfferAndItsColour) {
    struct Case {
        std::array<int32_t, 3> ranks;
        ItemType kind;
        const char* text;
    };
    const Case cases[] = {
        {{3, 3, 2}, ItemType::Bow, "Chance to get 4-stars bow: [FCFF38FF]59.26[-]%"},
        {{2, 2, 1}, ItemType::Outfit, "Chance to get 3-stars outfit: [FCFF38FF]41.67[-]%"},
        {{3, 2, 1}, ItemType::Jewel, "Chance to get 4-stars jewel: [FF3838FF]14.81[-]%"},
        {{4, 3, 3}, ItemType::Bow, "Chance to get 5-stars bow: [FCFF38FF]46.88[-]%"},
        {{2, 2, 2}, ItemType::Bow, "Chance to get 3-stars bow: [38FF4AFF]100.00[-]%"},
        {{5, 5, 5}, ItemType::Jewel, "Chance to get 5-stars jewel: [38FF4AFF]100.00[-]%"},
        {{5, 4, 4}, ItemType::Outfit, "Chance to get 5-stars outfit: [38FF4AFF]100.00[-]%"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeForgeOffer(c.ranks, c.kind).text, c.text);
    ForgeOffer o = MakeForgeOffer({3, 3, 2}, ItemType::Bow);
    EXPECT_EQ(o.bestRank, 4);
    EXPECT_NEAR(o.chance, 59.259f, 0.001f);
}

class ArmoryTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        PlayerData::SetDailyReward("2026:3:14:1");
        Tables().promotionShow = true;
        // Bows of ranks 3, 3 and 2 (levels 2, 0 and 5), a jewel, and an outfit.
        bowA = InventorySystem::AddItem(ItemType::Bow, 8, 2)->uniqueID;
        bowB = InventorySystem::AddItem(ItemType::Bow, 9, 0)->uniqueID;
        bowC = InventorySystem::AddItem(ItemType::Bow, 4, 5)->uniqueID;
        jewel = InventorySystem::AddItem(ItemType::Jewel, 5, 0)->uniqueID;
        outfit = InventorySystem::AddItem(ItemType::Outfit, 12, 1)->uniqueID;
    }

    ArmoryUI& Open(bool forge) {
        PanelsController& pc = Menu();
        if (forge) {
            pc.ShowPanel(PanelsController::kArmory);
            pc.ShowCraft();
        } else {
            pc.ShowPanel(PanelsController::kArmory);
            pc.ShowLoadout();
        }
        Step(3);
        armory_ = pc.armory.get();
        EXPECT_NE(armory_, nullptr);
        return *armory_;
    }
    // The listed tiles' unique ids, in order.
    std::vector<int32_t> Listed() {
        std::vector<int32_t> ids;
        for (auto& h : armory_->ItemSlots)
            if (ArmorySlot* s = h.get()) ids.push_back(s->item.uniqueID);
        return ids;
    }
    ArmorySlot* Tile(int32_t uid) {
        for (auto& h : armory_->ItemSlots)
            if (ArmorySlot* s = h.get(); s && s->item.uniqueID == uid) return s;
        return nullptr;
    }
    void Tap(int32_t uid) {
        ArmorySlot* s = Tile(uid);
        ASSERT_NE(s, nullptr) << uid;
        s->GetObject().Get<nk::Button>()->Click();
        Step(1);
    }
    bool CraftEnabled() { return armory_->sprCraftButton->GetObject().Get<nk::Button>()->touchEnabled; }

    int32_t bowA = 0, bowB = 0, bowC = 0, jewel = 0, outfit = 0;
    ArmoryUI* armory_ = nullptr;
};

// Choosing, unchoosing and forging through the tiles, as a player taps them.
TEST_F(ArmoryTest, ForgeChoosesThreeOfOneKindAndForges) {
    ArmoryUI& a = Open(true);
    EXPECT_EQ(Listed(), (std::vector<int32_t>{bowA, bowB, bowC, jewel, outfit}));
    Tap(bowA);
    Tap(jewel);  // another kind: ignored
    Tap(bowB);
    EXPECT_EQ(a.lbChance->text, "");
    EXPECT_FALSE(CraftEnabled());
    Tap(bowC);
    EXPECT_EQ(a.lbChance->text, "Chance to get 4-stars bow: [FCFF38FF]59.26[-]%");
    EXPECT_TRUE(CraftEnabled());
    EXPECT_TRUE(Tile(bowA)->CheckedOnCraft());
    EXPECT_FALSE(Tile(jewel)->CheckedOnCraft());
    // A chosen tile tapped again leaves the forge; a later choice fills the first empty place.
    Tap(bowA);
    EXPECT_EQ(a.lbChance->text, "");
    EXPECT_FALSE(CraftEnabled());
    EXPECT_FALSE(Tile(bowA)->CheckedOnCraft());
    EXPECT_FALSE(a.CraftSlots[0]->GetObject().ActiveSelf());
    Tap(bowA);
    EXPECT_EQ(a.CraftSlots[0]->item.uniqueID, bowA);
    EXPECT_TRUE(CraftEnabled());

    const int32_t before = InventorySystem::GetInventorySize();
    a.sprCraftButton->GetObject().Get<nk::Button>()->Click();
    Step(1);
    EXPECT_EQ(InventorySystem::GetInventorySize(), before - 2);
    for (int32_t gone : {bowA, bowB, bowC}) EXPECT_FALSE(InventorySystem::GetInventoryItemByID(gone));
    auto made = InventorySystem::GetInventoryItemByOrder(InventorySystem::GetInventorySize() - 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->type, ItemType::Bow);
    EXPECT_EQ(made->level, 5);  // the highest of the three
    const int32_t rank = Tables().GetBowTemplate(made->itemID)->equipment.Rank;
    EXPECT_TRUE(rank == 3 || rank == 4) << rank;

    CraftCongratsUI* result = a.craftCongratsUI.get();
    ASSERT_TRUE(result->GetObject().ActiveSelf());
    EXPECT_EQ(result->outputSlot->item.uniqueID, made->uniqueID);
    Step(90);  // the inputs fly together and vanish
    for (auto& in : result->inputSlots) EXPECT_FALSE(in.slot->GetObject().ActiveSelf());
    Key(nk::Key::Escape);  // Continue
    EXPECT_FALSE(result->GetObject().ActiveSelf());
    Step(3);
    EXPECT_TRUE(a.InForge());
    EXPECT_EQ(Listed(), (std::vector<int32_t>{jewel, outfit, made->uniqueID}));
    for (auto& c : a.CraftSlots) EXPECT_FALSE(c->GetObject().ActiveSelf());
}

// Equip moves an item from the list to the loadout; Unequip puts the default back.
TEST_F(ArmoryTest, EquipAndUnequip) {
    ArmoryUI& a = Open(false);
    EXPECT_FALSE(a.bowSlot->GetObject().ActiveSelf());  // the default bow: no loadout tile
    Tap(bowB);
    ArmoryItemStatsUI* stats = a.statPanel.get();
    ASSERT_TRUE(stats->GetObject().ActiveInHierarchy());
    EXPECT_EQ(stats->lbEquip->text, "Equip");
    stats->Equip();
    Step(3);
    EXPECT_EQ(PlayerData::UsingBowUniqueID(), bowB);
    EXPECT_FALSE(stats->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(a.bowSlot->GetObject().ActiveSelf());
    EXPECT_EQ(a.bowSlot->item.uniqueID, bowB);
    const std::vector<int32_t> listed = Listed();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), bowB), 0);
    const float withBow = a.dummyStickman->PlayerDamage;

    a.bowSlot->GetObject().Get<nk::Button>()->Click();
    Step(1);
    EXPECT_EQ(stats->lbEquip->text, "Unequip");
    stats->Equip();
    Step(3);
    EXPECT_EQ(PlayerData::UsingBowUniqueID(), 0);
    EXPECT_FALSE(a.bowSlot->GetObject().ActiveSelf());
    EXPECT_NE(a.dummyStickman->PlayerDamage, withBow);  // the preview was rebuilt

    for (auto [uid, kind, def] : {std::tuple{outfit, ItemType::Outfit, 1}, std::tuple{jewel, ItemType::Jewel, 2}}) {
        Tap(uid);
        stats->Equip();
        Step(3);
        EXPECT_EQ(UsingUniqueID(kind), uid);
        (kind == ItemType::Outfit ? a.stickSlot : a.jewelSlot)->GetObject().Get<nk::Button>()->Click();
        Step(1);
        stats->Equip();
        Step(3);
        EXPECT_EQ(UsingUniqueID(kind), def);
    }
    // Opening the armory counted the inventory: the menu's badge is cleared.
    EXPECT_EQ(PlayerData::LastSeenArmoryCount(), InventorySystem::GetInventorySize());
}

// The upgrade costs the price of the current level, and the next price shows at once.
TEST_F(ArmoryTest, UpgradePrices) {
    ArmoryUI& a = Open(false);
    Tap(bowA);  // level 2, shown as 3
    ArmoryItemStatsUI* stats = a.statPanel.get();
    Equipment t = Tables().GetBowTemplate(8)->equipment;
    t.Level = 2;
    const int64_t price = t.Price();
    t.Level = 3;
    const int64_t next = t.Price();
    ASSERT_GT(next, price);
    EXPECT_EQ(stats->lbLevel->text, "Level: 3");
    EXPECT_EQ(stats->lbPriceUpgrade->text, std::to_string(price));

    PlayerData::SetCoin(price - 1);  // one short: nothing changes
    stats->Upgrade();
    EXPECT_EQ(PlayerData::Coin(), price - 1);
    EXPECT_EQ(InventorySystem::GetInventoryItemByID(bowA)->level, 2);

    PlayerData::SetCoin(price + 10);
    stats->Upgrade();
    EXPECT_EQ(PlayerData::Coin(), 10);
    EXPECT_EQ(InventorySystem::GetInventoryItemByID(bowA)->level, 3);
    EXPECT_EQ(stats->lbLevel->text, "Level: 4");
    EXPECT_EQ(stats->lbPriceUpgrade->text, std::to_string(next));
    EXPECT_EQ(stats->lbHP->text, "+" + std::to_string(nk::RoundToInt(t.Health())));
}

// A stat the item takes away reads with its minus alone; one it gives, with a plus.
TEST_F(ArmoryTest, AStatTakenAwayReadsWithItsMinus) {
    int32_t costly = 0;
    for (int32_t id = 0; id < 64 && costly == 0; ++id)
        if (const JewelTemplateData* t = Tables().GetJewelTemplate(id); t && t->equipment.Health() < -0.5f) costly = id;
    ASSERT_NE(costly, 0) << "no jewel in the catalogue costs health";
    const int32_t uid = InventorySystem::AddItem(ItemType::Jewel, costly, 0)->uniqueID;
    ArmoryUI& a = Open(false);
    Tap(uid);
    ArmoryItemStatsUI* stats = a.statPanel.get();
    ASSERT_TRUE(stats->GetObject().ActiveInHierarchy());
    const Equipment& e = Tables().GetJewelTemplate(costly)->equipment;
    EXPECT_EQ(stats->lbHP->text, std::to_string(nk::RoundToInt(e.Health())));
    EXPECT_EQ(stats->lbHP->text.substr(0, 1), "-");
    EXPECT_EQ(stats->lbMana->text, "+" + std::to_string(nk::RoundToInt(e.Mana())));
}

// Upgrading the bow in use raises the loadout's damage at once, as a fresh loadout would show it.
TEST_F(ArmoryTest, UpgradeOfAnItemInUseRefreshesTheLoadout) {
    ArmoryUI& a = Open(false);
    Tap(bowA);
    ArmoryItemStatsUI* stats = a.statPanel.get();
    stats->Equip();
    Step(3);
    ASSERT_EQ(PlayerData::UsingBowUniqueID(), bowA);
    const int before = std::stoi(a.lbDMG->text);
    a.bowSlot->GetObject().Get<nk::Button>()->Click();
    Step(1);
    PlayerData::SetCoin(1'000'000);
    stats->Upgrade();
    Step(1);
    stats->Close();
    Step(3);
    EXPECT_EQ(InventorySystem::GetInventoryItemByID(bowA)->level, 3);
    const std::string shown = a.lbDMG->text, level = a.bowSlot->lbLevel->text;
    EXPECT_GT(std::stoi(shown), before);
    EXPECT_EQ(level, "Level 4");
    a.ShowLoadOut(true);  // what a rebuilt loadout shows
    Step(1);
    EXPECT_EQ(a.lbDMG->text, shown);
}

// An empty place shows its caption or "+"; a tile shown over it hides it, and emptying it shows it again.
TEST_F(ArmoryTest, FilledTilesHideTheirPlaceholders) {
    ArmoryUI& a = Open(false);
    auto placeholderShown = [](ArmorySlot* s) { return s->placeholder->ActiveInHierarchy(); };
    EXPECT_TRUE(placeholderShown(a.bowSlot.get()));
    Tap(bowA);
    a.statPanel->Equip();
    Step(3);
    ASSERT_TRUE(a.bowSlot->GetObject().ActiveInHierarchy());
    EXPECT_FALSE(placeholderShown(a.bowSlot.get()));
    EXPECT_TRUE(placeholderShown(a.jewelSlot.get()));
    a.ClickCraftButton();  // to the forge and back: the loadout tile keeps its place hidden
    Step(3);
    a.ClickCraftButton();
    Step(3);
    EXPECT_FALSE(placeholderShown(a.bowSlot.get()));

    a.ClickCraftButton();
    Step(3);
    ASSERT_TRUE(a.InForge());
    for (auto& c : a.CraftSlots) EXPECT_TRUE(placeholderShown(c.get()));
    Tap(bowB);
    EXPECT_FALSE(placeholderShown(a.CraftSlots[0].get()));
    EXPECT_TRUE(placeholderShown(a.CraftSlots[1].get()));
    Tap(bowB);  // taken back out
    EXPECT_TRUE(placeholderShown(a.CraftSlots[0].get()));
}

// The forge's hint and its chance line keep inside the left panel, clear of the places and the button.
TEST_F(ArmoryTest, ForgeTextsStayInsideTheirPanel) {
    ArmoryUI& a = Open(true);
    nk::Object* forge = a.craftItem.get();
    const nk::UiSprite* panel = nullptr;
    nk::Label* hint = nullptr;
    for (auto& ch : forge->Children()) {
        if (auto* s = ch->Get<nk::UiSprite>(); s && s->picture == "ui_panel_dark") panel = s;
        if (auto* l = ch->Get<nk::Label>(); l && l->text == "Three items of one kind make one new item.") hint = l;
    }
    ASSERT_TRUE(panel && hint);
    struct Box {
        float left, right, bottom, top;
    };
    auto box = [](const nk::Object& o, nk::Vec2 size) {
        const nk::Vec2 c = o.LocalPosition();
        return Box{c.x - size.x / 2, c.x + size.x / 2, c.y - size.y / 2, c.y + size.y / 2};
    };
    const float frame = panel->sliceBorder * std::min(panel->size.x, panel->size.y);
    Box inner = box(panel->GetObject(), panel->size);
    inner = {inner.left + frame, inner.right - frame, inner.bottom + frame, inner.top - frame};
    const Box places = box(a.CraftSlots[0]->GetObject(), a.CraftSlots[0]->sprBG->size);
    const Box button = box(a.sprCraftButton->GetObject(), a.sprCraftButton->size);
    // The longest chance line: three outfits.
    const int32_t more[] = {InventorySystem::AddItem(ItemType::Outfit, 12, 0)->uniqueID,
                            InventorySystem::AddItem(ItemType::Outfit, 12, 0)->uniqueID};
    a.ShowInventory();
    Step(3);
    for (int32_t uid : {outfit, more[0], more[1]}) Tap(uid);
    ASSERT_NE(a.lbChance->text, "");
    for (nk::Label* l : {hint, a.lbChance.get()}) {
        const Box b = box(l->GetObject(), l->PrintedSize());
        SCOPED_TRACE(l->text);
        EXPECT_GE(b.left, inner.left);
        EXPECT_LE(b.right, inner.right);
        EXPECT_LE(b.top, inner.top);
        if (l == hint) EXPECT_GE(b.bottom, places.top);
        else EXPECT_TRUE(b.top <= places.bottom && b.bottom >= button.top);
    }
}

}  // namespace nockout::testing

namespace nockout::testing {

// A new player's empty armory says where items come from and leads there.
TEST_F(MenuTest, AnEmptyArmoryOffersTheWaysToItems) {
    PlayerData::SetDailyReward("2026:3:14:1");
    PanelsController& pc = Menu();
    pc.ShowPanel(PanelsController::kArmory);
    Step(3);
    ASSERT_NE(pc.armory.get(), nullptr);
    ASSERT_TRUE(pc.armory->lbEmpty->GetObject().ActiveInHierarchy());
    EXPECT_NE(pc.armory->lbEmpty->text.find("campaign"), std::string::npos);
    Click("CAMPAIGN", &pc.armory->lbEmpty->GetObject());
    EXPECT_EQ(pc.CurrentPanel(), PanelsController::kCampaign);
}

// A new player's menu lights no armory badge for the loadout it starts with, and the empty
// armory's hint counts down to the next free chest, then says it is ready.
TEST_F(MenuTest, ANewPlayersArmoryHintCountsDownToTheFreeChest) {
    PlayerData::SetDailyReward("2026:3:14:1");
    PanelsController& pc = Menu();
    auto* menu = W().FindObjectOfType<OutMenuUI>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->ArmoryIconAlert->ActiveSelf());
    FreeOpenChestCounter::SetNewTimeChest(0);
    nk::LocalClock::SetNowForTesting(nk::LocalClock::NowTicks() + 3600 * nk::kTicksPerSecond);
    pc.ShowPanel(PanelsController::kArmory);
    Step(3);
    nk::Label* hint = pc.armory->lbEmpty.get();
    ASSERT_TRUE(hint->GetObject().ActiveInHierarchy());
    EXPECT_NE(hint->text.find("the next free chest comes in 23:00:00"), std::string::npos) << hint->text;
    nk::LocalClock::SetNowForTesting(nk::LocalClock::NowTicks() + nk::kTicksPerDay);
    Step(1);
    EXPECT_NE(hint->text.find("a free chest is ready now"), std::string::npos) << hint->text;
}

}  // namespace nockout::testing

namespace nockout::testing {

// The owned items turn with the window: upright four to a row, and on a tall phone the view takes
// the height left over, so more rows show whole; every tile of the rows it shows lies inside the
// view and inside the window, and turning back to landscape gives the landscape view again.
TEST_F(ArmoryTest, TheOwnedItemsUseTheHeightOfAnUprightWindow) {
    for (int i = 0; i < 11; ++i) InventorySystem::AddItem(ItemType::Bow, 8, 0);  // 16 tiles: four rows
    W().GetInput().screenSize = {2340, 1080};
    ArmoryUI& armory = Open(false);
    nk::ScrollView* view = armory.scrViewInventory.get();
    ASSERT_NE(view, nullptr);
    const nk::Vec2 landscape = view->viewSize;
    auto wholeRows = [&] {
        std::set<int> rows;
        std::set<int> cut;
        for (auto& h : armory.ItemSlots) {
            ArmorySlot* s = h.get();
            auto* sprite = s ? s->GetObject().Get<nk::UiSprite>() : nullptr;
            if (!sprite) continue;
            const nk::UiRect r = sprite->UiBounds();
            const int row = nk::RoundToInt(s->GetObject().LocalPosition().y);
            if (view->ViewportContains(r.min) && view->ViewportContains(r.max)) rows.insert(row);
            else cut.insert(row);
        }
        for (int row : cut) rows.erase(row);
        return rows.size();
    };
    auto columns = [&] {
        std::set<int> xs;
        for (auto& h : armory.ItemSlots)
            if (ArmorySlot* s = h.get()) xs.insert(nk::RoundToInt(s->GetObject().LocalPosition().x));
        return xs.size();
    };
    ASSERT_EQ(armory.ItemSlots.size(), 16u);
    EXPECT_EQ(columns(), 4u);
    const size_t landscapeRows = wholeRows();

    W().GetInput().screenSize = {800, 1000};
    Step(2);
    EXPECT_EQ(columns(), 4u);
    const size_t squatRows = wholeRows();
    EXPECT_GE(squatRows, 1u);

    W().GetInput().screenSize = {1080, 2340};
    Step(2);
    EXPECT_EQ(wholeRows(), 4u) << "a tall phone shows every row";
    EXPECT_GT(wholeRows(), squatRows);
    auto* canvas = view->GetObject().GetInParent<nk::UiCanvas>();
    ASSERT_NE(canvas, nullptr);
    const nk::Vec2 half = canvas->VisibleSize() * 0.5f;
    for (auto& h : armory.ItemSlots) {
        const nk::UiRect r = h->GetObject().Get<nk::UiSprite>()->UiBounds();
        EXPECT_GE(r.min.y, -half.y);
        EXPECT_LE(r.max.y, half.y);
    }

    W().GetInput().screenSize = {2340, 1080};
    Step(2);
    EXPECT_EQ(view->viewSize.x, landscape.x);
    EXPECT_EQ(view->viewSize.y, landscape.y);
    EXPECT_EQ(wholeRows(), landscapeRows);
}

}  // namespace nockout::testing
