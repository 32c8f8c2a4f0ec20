/*
 * Checks that a panel registered again under the same name replaces the earlier one in lookup and
 * help.
 */
#include "platform/ui/panel_registry.h"

#include <gtest/gtest.h>

TEST(PanelRegistry, FindsByNameAndLaterEntryReplaces) {
    nk::PanelRegistry reg;
    int opened = 0;
    reg.Add({"shop", "the shop", [&](nk::World&) { opened = 1; }});
    reg.Add({"armory", "the armory", nullptr});
    reg.Add({"shop", "the shop, refined", [&](nk::World&) { opened = 2; }});
    ASSERT_EQ(reg.Entries().size(), 2u);
    ASSERT_NE(reg.Find("shop"), nullptr);
    EXPECT_EQ(reg.Find("shop")->help, "the shop, refined");
    EXPECT_EQ(reg.Find("missing"), nullptr);
    // The replacement keeps shop's first place, and both help texts start nine characters after
    // their names begin.
    EXPECT_EQ(reg.HelpText(), "  shop     the shop, refined\n  armory   the armory\n");
}
