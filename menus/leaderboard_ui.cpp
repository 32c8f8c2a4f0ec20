/*
 * Shows the player's lifetime records as rows of a title and a value. LocalRecords turns the saved
 * player data into text, BuildLeaderboard lays out one band per row for both screen orientations
 * and keeps the value labels, and Refresh rewrites those labels whenever the panel is enabled.
 * Labels and rows are matched by index alone, so LocalRecords must return its rows in the same
 * order on each call.
 */
#include "menus/leaderboard_ui.h"

#include <exception>

#include "data/game_data.h"
#include "data/player_data.h"
#include "menus/menu_kit.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui_arrange.h"
#include "progression/ui_kit.h"

namespace nockout {

namespace {

// 12345 -> "12,345"
std::string grouped(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // in 12345 that is index 2, with 5 - 2 = 3 left. The sign is kept out of the count and put
    // back at the end.
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

}  // namespace

std::vector<LeaderboardRow> LocalRecords() {
    std::vector<LeaderboardRow> rows;
    rows.push_back({"Enemies defeated", grouped(PlayerData::PlayerTotalKills())});
    rows.push_back({"Headshots", grouped(PlayerData::PlayerTotalHeadshots())});
    rows.push_back({"Victories", grouped(PlayerData::PlayerTotalWins())});
    rows.push_back({"Matches played", grouped(PlayerData::PlayCount())});
    rows.push_back({"Survival level reached", grouped(PlayerData::LevelSurvival() + 1)});
    int64_t stars = 0, levels = 0;
    // Progress that can't be read costs only the campaign counts: the error is logged and the
    // other records still show.
    try {
        for (const CampaignProgressEntry& e : PlayerData::CampaignProgress()) {
            stars += e.stars;
            // A level counts as won from one star up; an entry with no stars adds nothing.
            levels += e.stars > 0 ? 1 : 0;
        }
    } catch (const std::exception& e) {
        nk::log_warning(std::string("leaderboard: the campaign progress does not read: ") + e.what());
    }
    // Stays zero without game data, and the " / total" part is then left out. With 40 levels in
    // all, 12 won reads "12 / 40" and the stars are counted out of 120.
    int64_t total = 0;
    if (const GameData* g = GameData::instance)
        for (const World& w : g->worldList) total += w.LevelCount();
    rows.push_back({"Campaign levels won", grouped(levels) + (total > 0 ? " / " + grouped(total) : "")});
    rows.push_back({"Campaign stars", grouped(stars) + (total > 0 ? " / " + grouped(total * 3) : "")});
    return rows;
}

void LeaderboardUI::Refresh() {
    std::vector<LeaderboardRow> rows = LocalRecords();
    for (size_t i = 0; i < values.size() && i < rows.size(); ++i)
        if (nk::Label* l = values[i].get()) l->text = rows[i].value;
}

void LeaderboardUI::Close() { GetObject().SetActive(false); }

LeaderboardUI* BuildLeaderboard(nk::World& w, nk::Object* parent) {
    nk::Object* win = menu::Dialog(w, parent, "Leaderboard", {1100, 920});
    // The behaviour sits on the window's parent, so Close hides the whole dialog and not just the
    // window.
    nk::Object* root = win->Parent();
    auto* ui = root->Add<LeaderboardUI>();
    // Upright the window is narrower and taller, its rows spaced out.
    auto upright = std::make_shared<nk::UiArrangement>();
    // On a tall phone the window grows with the height and its rows spread out inside it.
    upright->spread = nockout::ui::kTallSpread;
    nk::UiSpot window{{0, 0}, std::nullopt, 1, nk::Vec2{960, 1040}};
    window.stretches = true;
    upright->Add(win, window);
    nk::Label* title = screen::Label(w, win, "Records", {0, 350}, nk::TextSize(nk::TextRole::Title),
                                     nk::Color::Bytes(255, 226, 120));
    title->shadow = true;
    upright->Add(&title->GetObject(), {{0, 400}});
    upright->Add(&screen::Label(w, win, "Your best, kept on this device", {0, 285}, 30, nk::Color::Bytes(210, 215, 235))->GetObject(),
                 {{0, 335}});
    std::vector<LeaderboardRow> rows = LocalRecords();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The seven rows run from 200 down to -220, or from 250 to -218 upright. An eighth would
        // come at -290, close on the button at -340, so a new record needs the spacing changed.
        const float y = 200 - static_cast<float>(i) * 70;
        const float uprightY = 250 - static_cast<float>(i) * 78;
        nk::UiSprite* band = screen::Picture(w, win, "white", {0, y}, {940, 60});
        upright->Add(&band->GetObject(), {{0, uprightY}, std::nullopt, 1, nk::Vec2{820, 64}});
        band->color = i % 2 ? nk::Color{1, 1, 1, 0.06f} : nk::Color{1, 1, 1, 0.14f};
        nk::Label* t = screen::Label(w, win, rows[i].title, {-450, y}, 36);
        // The title is anchored by its left edge and the value by its right, so longer text grows
        // towards the middle of the band.
        t->pivot = {0, 0.5f};
        upright->Add(&t->GetObject(), {{-400, uprightY}});
        nk::Label* v = screen::Label(w, win, rows[i].value, {450, y}, 38, nk::Color::Bytes(255, 236, 170));
        v->pivot = {1, 0.5f};
        upright->Add(&v->GetObject(), {{400, uprightY}});
        ui->values.emplace_back(v);
    }
    nk::Button* close = menu::Button(w, win, "ui_btn_green", "CLOSE", {0, -340}, {320, 110}, [ui] { ui->Close(); });
    upright->Add(&close->GetObject(), {{0, -395}});
    nk::ArrangeForPortrait(*root, {1080, 1160}, upright);
    return ui;
}

}  // namespace nockout
