// The game's own layout rules on a real dialog: clean as built, and a title moved onto the
// window's gold line is named.
#include <string>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "menu_fixture.h"
#include "menus/layout_check.h"
#include "platform/ui/panel_registry.h"

namespace nockout::testing {

TEST_F(MenuTest, TheLayoutCheckNamesALabelMovedOntoItsWindowsFrame) {
    PlayerData::SetDailyReward("2026:3:14:1");  // no arrival step over the menu
    Menu();
    const nk::PanelEntry* records = MenuPanels().Find("leaderboard");
    ASSERT_NE(records, nullptr);
    records->open(W());
    Step(30);
    auto joined = [](const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    };
    const std::vector<std::string> clean = nk::AuditLayout(W(), ScreenLayoutRules());
    EXPECT_TRUE(clean.empty()) << joined(clean);

    nk::Object* title = nullptr;
    for (nk::Label* l : W().FindObjectsOfType<nk::Label>())
        if (l->text == "Records") title = &l->GetObject();
    ASSERT_NE(title, nullptr);
    // The window is 920 high: its gold line runs some 60 pixels below the top edge at 460.
    title->SetLocalPosition({0, 420});
    const std::string found = joined(nk::AuditLayout(W(), ScreenLayoutRules()));
    EXPECT_NE(found.find("text \"Records\" (Leaderboard/Window/Label) leaves its frame ui_panel"), std::string::npos)
        << found;
}

// A new profile owns nothing, so the armory's detail panel is shown with the one bow it is given:
// its name, the longest of the catalogue, and its buttons stay inside the window's frame on a
// small landscape window and a portrait one.
TEST_F(MenuTest, TheItemPanelOfANewProfileShowsARealItemInsideItsFrame) {
    for (nk::Vec2 size : {nk::Vec2{1280, 720}, nk::Vec2{800, 1000}}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        world_ = std::make_unique<nk::World>();
        InventorySystem::DeleteInventory();
        PlayerData::SetDailyReward("2026:3:14:1");
        W().GetInput().screenSize = size;
        Menu();
        ASSERT_EQ(InventorySystem::GetInventorySize(), 0);
        const nk::PanelEntry* item = MenuPanels().Find("armory-item");
        ASSERT_NE(item, nullptr);
        item->open(W());
        Step(30);
        ASSERT_EQ(InventorySystem::GetInventorySize(), 1);
        const InventoryItem owned = *InventorySystem::GetInventoryItemByOrder(0);
        const BowTemplateData* bow = GameData::instance->GetBowTemplate(owned.itemID);
        ASSERT_NE(bow, nullptr);
        nk::Label* name = nullptr;
        for (nk::Label* l : W().FindObjectsOfType<nk::Label>())
            if (l->text == bow->equipment.EquipmentName && l->IsActiveAndEnabled()) name = l;
        ASSERT_NE(name, nullptr) << "the panel does not show " << bow->equipment.EquipmentName;
        std::string found;
        for (const std::string& l : nk::AuditLayout(W(), ScreenLayoutRules())) found += l + "\n";
        EXPECT_EQ(found, "");
    }
}

}  // namespace nockout::testing
