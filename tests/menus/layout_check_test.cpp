// The game's own layout rules on a real dialog: clean as built, and a title moved onto the
// window's gold line is named.
#include <string>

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

}  // namespace nockout::testing
