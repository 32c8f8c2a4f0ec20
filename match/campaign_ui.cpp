/*
 * Builds the campaign match's screens on one canvas and fills them when they are shown.
 * BuildCampaignScreens creates the labels, pictures and buttons, keeps handles to them in the
 * screen objects and ties those to the mode. OnEnable then writes the chosen level into the
 * pre-game screen, or settles the finished match on the post-game one. Settling reads the player's
 * counts, has the earnings calculated and paid, and keeps the totals that the later video reward
 * multiplies.
 */
#include "match/campaign_ui.h"

#include <algorithm>
#include <vector>

#include "combat/stickman.h"
#include "data/game_data.h"
#include "data/game_utils.h"
#include "data/player_data.h"
#include "data/settlement.h"
#include "data/wallet.h"
#include "match/campaign_mode.h"
#include "match/match_services.h"
#include "match/result_kit.h"
#include "match/screen_kit.h"
#include "match/settlement.h"
#include "match/victory_spin_ui.h"
#include "progression/shop_ui.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

namespace {

// `ShopUI.ShowVictorySpin(level)`, or the scene's wheel straight away without a shop.
void OpenVictorySpin(int level) {
    if (ShopUI* shop = ShopUI::instance) shop->ShowVictorySpin(level);
    else VictorySpinUI::ShowVictorySpin(level);
}

constexpr const char* kScene = "gameplay-campaign";

// The handle is resolved at each call, and a label that is not there is skipped, so callers need
// no check of their own.
void set_text(const nk::Handle<nk::Label>& l, std::string text) {
    if (nk::Label* x = l.get()) x->text = std::move(text);
}
void set_active(const nk::Handle<nk::Object>& o, bool on) {
    if (nk::Object* x = o.get()) x->SetActive(on);
}

// The goal rows stand centred on their panel whatever their number: a level of one goal shows it
// in the panel's middle, not alone at its top. An upright window stacks the panels, with the
// goals' own middle and spacing.
struct GoalColumn {
    nk::Vec2 centre;
    // Distance from one row's centre down to the next.
    float step;
};
constexpr GoalColumn kPregameGoals{{450, -20}, 115}, kPostGoals{{-420, -55}, 105};
constexpr GoalColumn kPregameGoalsTall{{0, -315}, 95}, kPostGoalsTall{{0, 115}, 85};
// `shown` is the number of rows in use and sets the centring. Rows past it are placed as well,
// further down, and it is up to the caller to hide them.
void place_goal_rows(nk::UiArrangement* arrangement, const std::vector<nk::Object*>& rows, size_t shown,
                     GoalColumn wide, GoalColumn tall) {
    auto at = [shown](GoalColumn c, size_t i) {
        // The first row stands half the column's height above the middle. Three rows 115 apart
        // round -20 come to 95, -20 and -135; a single row comes to -20 itself.
        const float first = c.step * (static_cast<float>(shown) - 1) / 2;
        return nk::Vec2{c.centre.x, c.centre.y + first - c.step * static_cast<float>(i)};
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i]) continue;
        // Without an arrangement to switch between window shapes, the wide place is the one used.
        if (arrangement) arrangement->Place(rows[i], at(wide, i), at(tall, i));
        else rows[i]->SetLocalPosition(at(wide, i));
    }
}

// The played value a goal is judged by.
int played_for(const CampaignMission& m, const Stickman& p) {
    switch (m.cType) {
        case Campaign_Mission_Type::Kill: return p.kills;
        case Campaign_Mission_Type::Headshot: return p.headshots;
        case Campaign_Mission_Type::Arrow: return p.arrows;
        // Time is compared as a whole number: 59.6 counts as 60.
        case Campaign_Mission_Type::Time: return nk::RoundToInt(p.time);
        case Campaign_Mission_Type::KillStreak: return p.streaks;
        case Campaign_Mission_Type::Skill_Use: return p.skill_use;
        case Campaign_Mission_Type::Skill_Kill: return p.skill_kill;
    }
    // Reached only by a type outside the listed ones; such a goal counts as nothing played.
    return 0;
}

std::string world_name(int world) {
    const GameData* gd = GameData::instance;
    const World* w = gd ? gd->GetWorld(world) : nullptr;
    // Worlds count from zero, so world 0 without a table entry reads "World 1".
    return w ? w->name : "World " + std::to_string(world + 1);
}

}  // namespace

// --- Pre-game ---

void CampaignPregameUI::OnEnable() {
    const int world = CampaignMode::PlayingWorld();
    const int level = CampaignMode::PlayingLevelIndex();
    set_text(lbLevel, "Campaign");
    set_text(lbWorld, world_name(world) + " - Level " + std::to_string(level + 1));
    const CampaignMode* m = campaign.get();
    const Level* lv = m ? m->playingLevel : nullptr;
    std::vector<nk::Object*> rows;
    for (size_t i = 0; i < lbMission.size(); ++i) {
        nk::Label* l = lbMission[i].get();
        // A missing label still takes its slot as null, which keeps row i lined up with goal i.
        rows.push_back(l ? l->GetObject().Parent() : nullptr);
        if (!l) continue;
        const bool has = lv && i < lv->missionList.size();
        // The label's parent is the row object, so switching it off hides the star beside the text
        // too.
        l->GetObject().Parent()->SetActive(has);
        l->text = has ? lv->missionList[i].Description() : "";
    }
    // The centring counts only goals that have a row: five goals on three rows are laid out as
    // three. Without a level the count is 0, and every row has been hidden above.
    place_goal_rows(nk::ArrangementOf(GetObject()), rows, lv ? std::min(rows.size(), lv->missionList.size()) : 0,
                    kPregameGoals, kPregameGoalsTall);
    // A world with no entry in worldSprs leaves the card as it was built.
    if (nk::UiSprite* s = sprWorld.get(); s && m && world >= 0 && world < static_cast<int>(m->worldSprs.size()))
        solo_screen::ShowWorldCard(*s, m->worldSprs[static_cast<size_t>(world)]);
}

void CampaignPregameUI::StartPlayGame() {
    // StartGame checks the state and the level itself, so a press outside Pregame does nothing.
    if (CampaignMode* m = campaign.get()) m->StartGame();
}

void CampaignPregameUI::BackToMenu() { LeaveMatchToMenu(GetWorld(), kScene); }

// --- Post-game ---

void CampaignPostGameUI::OnEnable() {
    // The match's rewards, stars and counters are written together, or none of them.
    if (!settled) ::nockout::Settle([this] {
        // This is the member function. The call around it is the namespace's function of the same
        // name, which needs its full path because the member hides it here.
        Settle();
        return true;
    });
}

void CampaignPostGameUI::Settle() {
    CampaignMode* m = campaign.get();
    if (!m || !m->playingLevel) return;
    // Set only once the mode and its level are at hand. An early return above leaves it false, so
    // the next showing tries again; from here on, showing the screen again pays nothing more.
    settled = true;
    const Level& lv = *m->playingLevel;
    const int world = CampaignMode::PlayingWorld();
    const int level = CampaignMode::PlayingLevelIndex();
    // Read before the payment below: stars stored for this match would make a first win look like
    // a replay.
    replayed = PlayerData::GetCampaignStar(world, level) >= 1;
    const bool win = m->IsGameWin;
    const Stickman* p = m->Player();
    // A missing player counts as zero in every figure, and hasPlayer tells the calculation which
    // case it is.
    const int kills = p ? p->kills : 0, headshots = p ? p->headshots : 0, arrows = p ? p->arrows : 0;
    const float damage = p ? p->damage_dealt : 0;

    // The wheel of a win opens first: its own rolls come before the settlement's.
    if (win) OpenVictorySpin(CampaignWheelLevel(world, level));
    // What the match earned, then paid in one store transaction.
    MatchPlay play;
    play.win = win;
    play.hasPlayer = p != nullptr;
    play.kills = kills;
    play.headshots = headshots;
    play.bonusGold = m->BonusGold();
    std::vector<int> played;
    // One value per goal in the level's order, zeros included, so that a position in this list
    // names the same goal as in missionList.
    for (const CampaignMission& g : lv.missionList) played.push_back(p ? played_for(g, *p) : 0);
    GameSettlementDice dice;
    const CampaignEarnings e = CalculateCampaignEarnings(lv, play, played, replayed, dice);
    PayCampaign(play, e, world, level);
    // Kept in the screen because GetMoreCoins needs the coins and the multiple after this function
    // has returned.
    totalGoldWin = e.coins;
    totalDiamondWin = e.diamonds;
    starCount = e.stars;
    multiple = e.videoMultiple;

    // The statistics.
    set_active(rewardDiamondOnWin, win);
    set_text(lbKill, std::to_string(kills));
    set_text(lbHeadshot, std::to_string(headshots));
    set_text(lbDamage, std::to_string(nk::RoundToInt(damage)));
    set_text(lbArrow, std::to_string(arrows));

    // The goals, met ones lit with their prize's kind.
    std::vector<nk::Object*> rows;
    for (size_t i = 0; i < missionRows.size(); ++i) {
        set_active(missionRows[i], i < lv.missionList.size());
        rows.push_back(missionRows[i].get());
    }
    // The same centring as before the match, but with this screen's own columns.
    place_goal_rows(nk::ArrangementOf(GetObject()), rows, std::min(rows.size(), lv.missionList.size()),
                    kPostGoals, kPostGoalsTall);
    // Runs over the goals, not the rows, so each list of widgets is checked for length before it
    // is indexed.
    for (size_t i = 0; i < lv.missionList.size(); ++i) {
        const CampaignMission& g = lv.missionList[i];
        if (i < lbMission.size()) set_text(lbMission[i], g.Description());
        nk::UiSprite* unit = i < sprUnit.size() ? sprUnit[i].get() : nullptr;
        nk::UiSprite* icon = i < sprIconShow.size() ? sprIconShow[i].get() : nullptr;
        if (e.goalMet[i]) {
            if (unit) unit->GetObject().SetActive(true);
            if (icon) icon->color = nk::kWhite;
            // Gold and diamonds are the two kinds with a picture here; another kind leaves the
            // unit's picture unchanged.
            if (g.rType == static_cast<int>(ItemType::Diamond)) {
                if (unit) unit->picture = "ui_mainmenu_header_icon_diamond";
            } else if (g.rType == static_cast<int>(ItemType::Gold)) {
                if (unit) unit->picture = "ui_mainmenu_header_icon_gold";
            }
        } else {
            if (unit) unit->GetObject().SetActive(false);
            // An unmet goal keeps its star, blackened, and loses only the unit picture. Its prize
            // text is still written below.
            if (icon) icon->color = nk::Color{0, 0, 0, 1};
        }
        if (i < lbPrize.size()) set_text(lbPrize[i], "+" + std::to_string(e.goalPrize[i]));
    }

    // The banners, the totals and the video's multiple.
    set_active(LeftWin, win);
    set_active(LeftLose, !win);
    set_text(lbGoldGet, "+" + std::to_string(totalGoldWin));
    set_text(lbDiamondGet, "+" + std::to_string(totalDiamondWin));
    // The button is built with "x3" as its text; the real multiple is known only after the
    // earnings are calculated.
    if (nk::Object* b = moreCoinsButton.get())
        if (nk::Label* l = b->GetInChildren<nk::Label>(true)) l->text = "COINS x" + std::to_string(multiple);

    // The next level's button: opened by this win, or by an earlier one.
    int nw = world, nl = level;
    // GetNextWorld changes both arguments from the played level to the one after it, so the unlock
    // test below asks about the next level.
    const bool hasNext = GameUtils::GetNextWorld(nw, nl);
    set_active(NextLevelButton, hasNext && (win || PlayerData::IsCampaignUnlocked(nw, nl)));
    StartRoutine(ShowStars(starCount));
}

// Turns all the stars grey at once, then lights `count` of them one by one. With three, they light
// about 0.4, 0.75 and 1.1 seconds after the start.
nk::Routine CampaignPostGameUI::ShowStars(int count) {
    for (auto& h : stars)
        if (nk::UiSprite* s = h.get()) {
            s->picture = "ui_star_gray";
            // The pop tween works on the scale, so a star is put back to normal size before it
            // waits grey.
            s->GetObject().SetLocalScale({1, 1});
        }
    co_await nk::wait(0.4);
    // Also bounded by the number of star pictures, so a larger count lights them all and stops.
    for (int i = 0; i < count && i < static_cast<int>(stars.size()); ++i) {
        if (nk::UiSprite* s = stars[static_cast<size_t>(i)].get()) {
            s->picture = "ui_star_yellow";
            if (auto* t = s->GetObject().Get<nk::Tween>()) {
                // Rewound first, so that the pop starts from its large size even if the tween has
                // played before.
                t->ResetToBeginning();
                t->PlayForward();
            }
        }
        co_await nk::wait(0.35);
    }
}

void CampaignPostGameUI::NextLevel() {
    int w = CampaignMode::PlayingWorld(), l = CampaignMode::PlayingLevelIndex();
    // Leaves the screen as it is when no level follows.
    if (!GameUtils::GetNextWorld(w, l)) return;
    if (GameData* gd = GameData::instance) gd->LoadGame(0, w, l);
}

void CampaignPostGameUI::Replay() {
    if (GameData* gd = GameData::instance) gd->LoadGame(0, CampaignMode::PlayingWorld(), CampaignMode::PlayingLevelIndex());
}

void CampaignPostGameUI::BackToMenu() {
    if (GameData* gd = GameData::instance) {
        // Both flags are set before the scene is left. The pre-game screen's way back to the menu
        // does not touch them.
        gd->fromGameplay = true;
        gd->toCampaign = true;
    }
    LeaveMatchToMenu(GetWorld(), kScene);
}

void CampaignPostGameUI::GetMoreCoins() {
    nk::Handle<CampaignPostGameUI> self(this);
    // Worked out now and captured by value, so the amount does not depend on the screen still
    // being there after the video. With 250 coins and a multiple of 3 it is 750, on top of the 250
    // settled before. The cast comes before the product, which is therefore taken in 64 bits.
    const int64_t extra = static_cast<int64_t>(totalGoldWin) * multiple;
    ServicesOf(GetWorld()).ShowRewarded(
        [self, extra] {
            // Paid before the handle is looked at: the coins arrive even if the screen has gone,
            // and only hiding the button needs it.
            Wallet::Earn(ItemType::Gold, extra);
            // One extra reward per match: the button goes once it has paid.
            if (CampaignPostGameUI* ui = self.get()) set_active(ui->moreCoinsButton, false);
        },
        nullptr);
}

void CampaignPostGameUI::OpenGift() {
    nk::Handle<CampaignPostGameUI> self(this);
    // Shared by both ways of opening the gift. It holds a handle because the video's callback may
    // run after the screen has gone.
    auto done = [self] {
        if (CampaignPostGameUI* ui = self.get()) set_active(ui->giftButton, false);
    };
    // A WinCount of 0 or 1 opens chest 0 at once, without a video. From 2 on the chest waits for a
    // rewarded video, and is number 1 if the stored level is 100 or more, that is, past the first
    // world.
    if (PlayerData::WinCount() > 1) {
        ServicesOf(GetWorld()).ShowRewarded(
            [done, w = &GetWorld()] {
                ServicesOf(*w).OpenChest(PlayerData::LastPlayedCampaign() >= 100 ? 1 : 0, [] {
                    // The count is changed in the callback handed to OpenChest, not beside the
                    // call, so it is the chest service that decides when this runs.
                    PlayerData::ResetWinCount();
                    return true;
                });
                done();
            },
            nullptr);
        return;
    }
    ServicesOf(GetWorld()).OpenChest(0, [] {
        PlayerData::AddWinCount();
        return true;
    });
    done();
}

// --- Building ---

nk::Object* BuildCampaignScreens(nk::World& w, CampaignMode& mode) {
    using namespace solo_screen;
    nk::Object* canvasObj = w.Create("Canvas");
    canvasObj->Add<nk::UiCanvas>();

    // Pre-game: the level card and its goals.
    auto* pre = Root<CampaignPregameUI>(w, canvasObj, "CampaignPregameUI");
    {
        nk::Object* root = &pre->GetObject();
        pre->campaign = &mode;
        Dim(w, root, 0.35f, -5);
        // Side by side on a wide window; on an upright one the card above its goals.
        nk::UiArrangement* lay = screen::Arrange(*root);
        pre->lbLevel = screen::Label(w, root, "Campaign", {0, 335}, 76, kGold);
        lay->Place(&pre->lbLevel->GetObject(), {0, 488});
        const int world = CampaignMode::PlayingWorld();
        // worldSprs has to be filled before the screens are built; otherwise the card starts out
        // plain white.
        const std::string pic = world >= 0 && world < static_cast<int>(mode.worldSprs.size())
                                    ? mode.worldSprs[static_cast<size_t>(world)] : std::string("white");
        pre->sprWorld = WorldCard(w, root, {-400, 30}, {700, 394});
        lay->Place(&pre->sprWorld->GetObject(), {0, 240});
        ShowWorldCard(*pre->sprWorld.get(), pic);
        pre->lbWorld = screen::Label(w, root, "", {-400, -220}, 50);
        lay->Place(&pre->lbWorld->GetObject(), {0, -10});
        nk::UiSprite* goals = screen::Picture(w, root, "ui_panel", {450, 20}, {760, 470});
        lay->Place(&goals->GetObject(), {0, -275});
        lay->Size(goals, {760, 400}, true);
        nk::Label* header = screen::Label(w, root, "GOALS", {450, 195}, 54, kGold);
        header->depth = 2;
        lay->Place(&header->GetObject(), {0, -128});
        // Goal rows are made in order, because OnEnable matches label i to goal i. These positions
        // are only a start for three goals; OnEnable places the rows again once the level's number
        // of goals is known.
        for (int i = 0; i < 3; ++i) {
            nk::Object* row = w.Create("Goal" + std::to_string(i), root);
            row->SetLocalPosition(
                {kPregameGoals.centre.x, kPregameGoals.centre.y + kPregameGoals.step * (1 - static_cast<float>(i))});
            // The star inside the panel's gold line.
            screen::Picture(w, row, "ui_star_yellow", {-285, 0}, {70, 70})->depth = 2;
            nk::Label* l = screen::Label(w, row, "", {40, 0}, 38);
            l->depth = 2;
            pre->lbMission.emplace_back(l);
        }
        // The buttons capture a handle and test it at each press, so a press that outlives the
        // screen does nothing.
        nk::Handle<CampaignPregameUI> h(pre);
        const kit::StartMenu sm =
            kit::StartAndMenu(w, root, {0, -390}, {400, 125}, [h] { if (h) h->StartPlayGame(); }, [h] { if (h) h->BackToMenu(); });
        lay->Place(&sm.start->GetObject(), {0, -570});
    }

    auto* in = Root<CampaignIngameUI>(w, canvasObj, "CampaignIngameUI");
    BuildSoloIngameScreen(w, canvasObj, mode, in);
    auto* pause = Root<CampaignPauseUI>(w, canvasObj, "CampaignPauseUI");
    BuildSoloPauseScreen(w, canvasObj, mode, pause);

    // Post-game: banner and stars, the goals, the rewards and statistics, the buttons.
    auto* post = Root<CampaignPostGameUI>(w, canvasObj, "CampaignPostGameUI");
    {
        nk::Object* root = &post->GetObject();
        post->campaign = &mode;
        Dim(w, root, 0.55f, -5);
        // Goals beside the rewards on a wide window; on an upright one the goals above the
        // rewards, the buttons on two lines.
        nk::UiArrangement* lay = screen::Arrange(*root);
        const kit::Banners banners = kit::ResultBanners(w, root, "VICTORY", 70, 780);
        post->LeftWin = banners.win;
        post->LeftLose = banners.lose;
        kit::PlaceBanners(*lay, banners, kit::kTallRibbonY);
        for (int i = 0; i < 3; ++i) {
            const float x = -150.0f + 150.0f * static_cast<float>(i);
            // The middle star stands 12 higher than its neighbours, in the wide layout (200
            // against 188) and in the upright one (335 against 323).
            nk::UiSprite* s = screen::Picture(w, root, "ui_star_gray", {x, i == 1 ? 200.0f : 188.0f}, {100, 100});
            lay->Place(&s->GetObject(), {x, i == 1 ? 335.0f : 323.0f});
            auto* t = s->GetObject().Add<nk::Tween>();
            t->property = nk::TweenProperty::Scale;
            t->fromVec = {1.8f, 1.8f};
            t->toVec = {1, 1};
            t->duration = 0.3f;
            t->curve = nk::TweenCurve::EaseOut;
            // Built switched off, so that no star pops before ShowStars plays its tween.
            t->SetEnabled(false);
            post->stars.emplace_back(s);
        }
        // Goals, left.
        nk::UiSprite* goals = screen::Picture(w, root, "ui_panel", {-420, -55}, {900, 360});
        // The upright middle is shared with the goal rows through the constant. The wide one is
        // written out in the line above and has to stay equal to kPostGoals' centre, or the rows
        // drift off their panel.
        lay->Place(&goals->GetObject(), kPostGoalsTall.centre);
        lay->Size(goals, {900, 300}, true);
        for (int i = 0; i < 3; ++i) {
            nk::Object* row = w.Create("Goal" + std::to_string(i), root);
            row->SetLocalPosition({kPostGoals.centre.x, kPostGoals.centre.y + kPostGoals.step * (1 - static_cast<float>(i))});
            nk::UiSprite* icon = screen::Picture(w, row, "ui_star_yellow", {-335, 0}, {70, 70});
            icon->depth = 2;
            // Icon, text, prize, unit and row each get one entry per pass, since Settle uses the
            // same goal number to index all of these lists.
            post->sprIconShow.emplace_back(icon);
            nk::Label* l = screen::Label(w, row, "", {-80, 0}, 34);
            l->depth = 2;
            post->lbMission.emplace_back(l);
            nk::Label* prize = screen::Label(w, row, "", {280, 0}, 38, kGold);
            prize->depth = 2;
            post->lbPrize.emplace_back(prize);
            nk::UiSprite* unit = screen::Picture(w, row, "ui_mainmenu_header_icon_gold", {370, 0}, {56, 56});
            unit->depth = 2;
            post->sprUnit.emplace_back(unit);
            post->missionRows.emplace_back(row);
        }
        // Rewards and statistics, right.
        kit::RewardsLayout at;
        at.panel = {500, -55};
        at.panelSize = {700, 360};
        at.headerY = 72;
        at.currencyY = 30;
        at.coinX = 320;
        at.diamondX = 600;
        at.marker = {560, -12};
        at.statNameX = 380;
        at.statValueX = 650;
        at.statFirstY = -62;
        const kit::Rewards rewards = kit::RewardsBlock(w, root, at, lay);
        lay->Place(rewards.block, {0, -210});
        post->lbGoldGet = rewards.gold;
        post->lbDiamondGet = rewards.diamond;
        post->rewardDiamondOnWin = rewards.marker;
        // Settle writes kills, headshots, damage and arrows through these handles, so the order
        // here has to agree with the order of the rows in the rewards block.
        post->lbKill = rewards.stats[0];
        post->lbHeadshot = rewards.stats[1];
        post->lbDamage = rewards.stats[2];
        post->lbArrow = rewards.stats[3];

        nk::Handle<CampaignPostGameUI> h(post);
        nk::Object* row = kit::Row(w, root, {10, -380});
        kit::PlaceRow(*lay, row, {0, -510});
        kit::RowButton(w, row, "ui_btn_normal", "MENU", 280, [h] { if (h) h->BackToMenu(); });
        kit::RowButton(w, row, "ui_btn_blue", "REPLAY", 280, [h] { if (h) h->Replay(); });
        // This button and the next two are kept because they are switched later: Settle shows or
        // hides this one, and the other two disappear once their reward has been given.
        post->NextLevelButton = kit::RowButton(w, row, "ui_btn_green", "NEXT LEVEL", 360, [h] { if (h) h->NextLevel(); });
        post->moreCoinsButton = kit::RowButton(w, row, "ui_btn_yellow", "COINS x3", 300, [h] { if (h) h->GetMoreCoins(); });
        post->giftButton = kit::RowButton(w, row, "ui_btn_red", "GIFT", 240, [h] { if (h) h->OpenGift(); });
    }

    // The mode reaches its screens through these; EnemyDied, for one, moves the progress display
    // through `ingame`.
    mode.pregame = pre;
    mode.ingame = in;
    mode.pausegame = pause;
    mode.postgame = post;
    // OpenVictorySpin turns to this wheel when there is no shop.
    BuildVictorySpin(w, canvasObj);
    return canvasObj;
}

}  // namespace nockout
