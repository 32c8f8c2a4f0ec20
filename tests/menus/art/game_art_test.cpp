/*
 * Paints the game's pictures into the shared atlas and checks them by name and by sampled pixels,
 * then builds backdrops from them. Every test calls Painted() first; its first call does the
 * painting and later calls reuse the result, so the tests can run in any order or alone. Name
 * lookups work on any atlas, while the tests that compare pixels skip when the atlas holds none.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/art/combat_art.h"
#include "data/item_catalogue.h"
#include "match/art/backdrop_art.h"
#include "menus/art/game_art.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/render/components.h"

namespace {

// Paints everything once for the whole file.
const nk::Atlas& Painted() {
    static bool done = false;
    if (!done) {
        // Build runs inside this block because RegisterGameArt receives only the catalogue's
        // address, and items is gone once the block ends. The log is emptied between loading and
        // painting, so the lines the first test examines later don't include those from loading.
        nockout::ItemCatalogue items = nockout::ItemCatalogue::Load(std::string(NOCKOUT_CONTENT_DIR) + "/items.json");
        (void)nk::take_log_lines();
        nockout::RegisterGameArt(&items, 6);
        nk::atlas().Build();
        done = true;
    }
    return nk::atlas();
}

}  // namespace

TEST(GameArt, PaintsEveryPictureTheScreensAskFor) {
    const nk::Atlas& a = Painted();
    // Lookups go by the exact string, so odd spellings such as "killlll" are keys and must match
    // the registered names letter for letter.
    const char* names[] = {
        "ui_armory_slot_gray", "ui_armory_slot_green", "ui_armory_slot_blue", "ui_slot_purple", "ui_armory_slot_yellow",
        "ui_btn_green", "ui_btn_normal", "ui_btn_yellow", "ui_mainmenu_header_icon_gold", "ui_mainmenu_header_icon_diamond",
        "ui_campain_box_map_active", "ui_campain_box_map_locked", "ui_campain_box_star_yellow", "ui_campain_box_star_gray",
        "ui_campain_btn_next", "ui_campain_btn_back", "ui_daily_reward_slot_active", "ui_daily_reward_contain_titile_active",
        "ui_daily_reward_slot_day7_active", "ui_daily_reward_slot_lock", "ui_daily_reward_contain_titile_lock",
        "ui_daily_reward_slot_lock_day7", "ui_shop_tab_select", "ui_shop_tab_unselect", "killlll", "arrwww", "winnnn",
        "damageee", "surr", "campp", "headshotttt", "ui_chest_common", "ui_chest_rare", "ui_chest_epic",
        "ui_skill_heal", "ui_skill_shield", "ui_skill_arrow_rain", "ui_skill_flash", "ui_skill_potion", "ui_panel",
        "ui_bar_bg", "ui_bar_fill_green", "ui_bar_fill_red", "ui_bar_fill_blue", "ui_star_yellow", "ui_star_gray",
        "bow0_blue", "bow0_red", "stick_head", "stick_torso", "stick_limb", "stick_platform", "hpbar_frame",
        "hpbar_fill", "guide_dot", "drag_circle", "fx_drop", "fx_flame", "fx_shield",
    };
    for (const char* n : names) EXPECT_NE(a.Find(n), nullptr) << n;
    for (int id = 0; id < 20; ++id) {
        const std::string s = std::to_string(id);
        for (const std::string& n : {"char" + s, "char" + s + "_red", "bow" + s, "bow" + s + "_icon", s + "_item"})
            EXPECT_NE(a.Find(n), nullptr) << n;
        for (bool blue : {true, false}) {
            // The part names come from the function that chooses them, so a name it returns
            // without a painted picture fails here for either team.
            nockout::OutfitPictures p = nockout::OutfitBodyPictures(id, blue);
            for (const std::string& n : {p.head, p.torso, p.limb}) EXPECT_NE(a.Find(n), nullptr) << n;
        }
    }
    for (int id = 0; id < 32; ++id) EXPECT_NE(a.Find("arrow" + std::to_string(id)), nullptr) << id;
    for (int w = 0; w < 6; ++w)
        for (const char* layer : {"_sky", "_sun", "_far", "_mid", "_ground"})
            EXPECT_NE(a.Find("bg" + std::to_string(w) + layer), nullptr) << w << layer;
    // Cairo reported no failure while painting.
    for (const std::string& line : nk::take_log_lines()) EXPECT_EQ(line.find("atlas:"), std::string::npos) << line;
}

// A preview's pose is the menu figure without a bow of its own: the same head, and nothing where
// the bow's limbs were, above and below the hand (the preview puts the offered bow there).
TEST(GameArt, APoseLeavesTheHandsForTheOfferedBow) {
    const nk::Atlas& a = Painted();
    if (!a.HasPixels()) GTEST_SKIP() << "the pixels went to a renderer";
    // Takes a point as fractions of the picture's size and returns the top byte of its pixel, the
    // alpha: 0 is clear, 255 opaque.
    auto alpha = [&](const std::string& n, float fx, float fy) {
        const nk::Vec2 s = a.PictureSize(n);
        return a.PixelAt(n, int(s.x * fx), int(s.y * fy)) >> 24;
    };
    for (int id = 0; id < 20; ++id) {
        const std::string figure = "char" + std::to_string(id), pose = figure + "_pose";
        SCOPED_TRACE(pose);
        ASSERT_NE(a.Find(pose), nullptr);
        // Equal sizes make the same fractions land on the same pixel in both pictures, which the
        // head comparison below relies on.
        EXPECT_EQ(a.PictureSize(pose), a.PictureSize(figure));
        int headDiffers = 0;
        // Samples a grid of up to 49 points over the head; each mismatch adds one, so a single
        // differing pixel fails the test.
        for (float fx = 0.45f; fx <= 0.58f; fx += 0.02f)
            for (float fy = 0.2f; fy <= 0.32f; fy += 0.02f)
                headDiffers += a.PixelAt(pose, int(a.PictureSize(pose).x * fx), int(a.PictureSize(pose).y * fy)) !=
                               a.PixelAt(figure, int(a.PictureSize(figure).x * fx), int(a.PictureSize(figure).y * fy));
        EXPECT_EQ(headDiffers, 0);
        for (float fy : {0.367f, 0.581f}) {  // the limbs a quarter of the way from each tip
            // Proves that the point really lies on the figure's bow. Without it, the check for an
            // empty pose could pass at a spot where nothing was ever drawn.
            EXPECT_GT(alpha(figure, 0.775f, fy), 200u) << fy;
            EXPECT_EQ(alpha(pose, 0.775f, fy), 0u) << fy;
        }
    }
}

TEST(GameArt, LooksDifferByIdAndTeam) {
    const nk::Atlas& a = Painted();
    // Pictures are compared at a few points: the same picture would match everywhere.
    auto differ = [&](const std::string& x, const std::string& y) {
        nk::Vec2 sx = a.PictureSize(x), sy = a.PictureSize(y);
        // Different sizes already count as different, and this also keeps the loop below to
        // pictures of one size.
        if (sx != sy) return true;
        int diffs = 0;
        // Samples 15 by 15 = 225 inner points, leaving out the left and top edges; at width 160
        // they fall on x = 10, 20 and so on to 150. More than 3 must differ, so a few stray pixels
        // don't make two looks distinct.
        for (int i = 1; i < 16; ++i)
            for (int j = 1; j < 16; ++j)
                diffs += a.PixelAt(x, int(sx.x * i / 16), int(sx.y * j / 16)) != a.PixelAt(y, int(sx.x * i / 16), int(sx.y * j / 16));
        return diffs > 3;
    };
    if (!a.HasPixels()) GTEST_SKIP() << "the pixels went to a renderer";
    EXPECT_TRUE(differ("char3", "char3_red"));
    EXPECT_TRUE(differ("char3_torso_blue", "char3_torso_red"));
    // Compares neighbouring ids only, 19 pairs of each kind, from 1 against 0 up to 19 against 18.
    for (int id = 1; id < 20; ++id) {
        EXPECT_TRUE(differ("char" + std::to_string(id), "char" + std::to_string(id - 1))) << id;
        EXPECT_TRUE(differ("bow" + std::to_string(id) + "_icon", "bow" + std::to_string(id - 1) + "_icon")) << id;
        EXPECT_TRUE(differ(std::to_string(id) + "_item", std::to_string(id - 1) + "_item")) << id;
    }
    EXPECT_TRUE(differ("bg0_far", "bg1_far"));
}

TEST(WorldBackdrop, BuildsLayersBehindEverythingForAnyWorld) {
    (void)Painted();
    // World 8 lies beyond bg0 to bg5, the sets looked up in the first test, so its backdrop must
    // still resolve to registered pictures.
    for (int w : {0, 5, 8}) {
        nk::World world;
        nk::Object* root = nockout::BuildWorldBackdrop(world, w, nullptr, 64);
        ASSERT_NE(root, nullptr);
        auto sprites = root->GetAllInChildren<nk::Sprite>();
        // Stops the test here if layers are missing, since sprites[2] is read below.
        ASSERT_GE(sprites.size(), 5u) << w;
        for (nk::Sprite* s : sprites) {
            EXPECT_LE(s->sortingOrder, -990) << s->picture;
            EXPECT_TRUE(nk::atlas().Registered(s->picture)) << s->picture;
        }
        // The tiled layers drift on their own.
        float before = sprites[2]->uvOffset.x;
        // Sixty steps make one simulated second. Nothing here touches the offset, so a change can
        // only come from the backdrop's own update.
        for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
        EXPECT_NE(sprites[2]->uvOffset.x, before) << w;
    }
}
