/*
 * Shows the campaign map: a sideways scroll of pages, one per world, each a grid of level boxes.
 * BuildCampaignPanel creates the objects and wires the clicks; OnEnable fills the pages from
 * GameData and PlayerData at each opening and, the first time, subscribes to the centring of
 * pages. From there the centring drives the rest: Centering sets the world name and backdrop,
 * CenterDone the hint and the arrows. A click on an open box starts its level, one on a locked box
 * shows what opens it.
 */
#include "menus/campaign_ui.h"

#include <algorithm>

#include "data/game_data.h"
#include "data/player_data.h"
#include "match/animated_background_controller.h"
#include "menus/menu_kit.h"
#include "menus/panels_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui_arrange.h"
#include "progression/ui_kit.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

std::string LockedLevelHint(int32_t world, int32_t level);

namespace {

// Each page is built with this many boxes and the surplus is hidden, so a world with more levels
// would have no box for its last ones.
constexpr int kBoxesPerPage = 20;  // the longest world of the table
constexpr int kColumns = 5;
constexpr nk::Vec2 kCell{250, 176};
constexpr nk::Vec2 kPageSize{1320, 710};
// Upright: four columns of five rows, the hint under the title and the arrows beside Back.
constexpr int kUprightColumns = 4;
constexpr nk::Vec2 kUprightCell{235, 168};
constexpr nk::Vec2 kUprightPage{940, 830};
constexpr float kUprightBoxes = 0.95f;  // the boxes a little smaller, so five rows keep their gaps
constexpr float kUprightY = -95;

// The grey picture goes together with touch switched off, so an arrow at the end of the row stays
// visible but takes no clicks.
void set_arrow(const nk::Handle<nk::UiSprite>& arrow, bool canMove) {
    nk::UiSprite* s = arrow.get();
    if (!s) return;
    s->picture = canMove ? "ui_campain_btn_next" : "ui_campain_btn_back";
    if (auto* b = s->GetObject().Get<nk::Button>()) b->SetTouchEnabled(canMove);
}

}  // namespace

// --- LevelItem ---

void LevelItem::SetItem(int32_t world, int32_t level, int32_t star, bool isUnlocked) {
    idWorld = world;
    idLevel = level;
    unlocked = isUnlocked;
    if (nk::UiSprite* box = sprItem.get())
        box->picture = unlocked ? "ui_campain_box_map_active" : "ui_campain_box_map_locked";
    if (nk::Label* l = lbLevel.get()) {
        l->GetObject().SetActive(unlocked);
        l->text = std::to_string(level + 1);
    }
    // A locked box shows its padlock alone.
    for (int i = 0; i < 3; ++i)
        if (nk::UiSprite* s = sprStar[static_cast<size_t>(i)].get()) {
            // star counts the stars won: with 2, stars 0 and 1 are lit. A locked level takes the
            // grey picture whatever count was passed.
            s->picture = unlocked && i < star ? "ui_campain_box_star_yellow" : "ui_campain_box_star_gray";
            s->GetObject().SetActive(unlocked);
        }
}

std::string LockedLevelHint(int32_t world, int32_t level) {
    // A level opens with a win of the one before it; a world's first level with the last of the
    // world before.
    if (level > 0) return "Win level " + std::to_string(level) + " to open level " + std::to_string(level + 1);
    // world counts from 0, so its value is already the shown number of the world before: for index
    // 2 the text names world 2, which has index 1. The level text above uses the same shift.
    return "Finish world " + std::to_string(world) + " to open this world";
}

void LevelItem::ClickItem() {
    if (!unlocked) {
        if (CampaignUI* map = GetObject().GetInParent<CampaignUI>()) map->ShowHint(LockedLevelHint(idWorld, idLevel));
        return;
    }
    if (GameData* g = GameData::instance) g->LoadGame(0, idWorld, idLevel);
    else nk::log_warning("campaign map: no game data to start a level with");
}

// --- GridLevelItem ---

void GridLevelItem::SetItem(const World& world) {
    WordID = world.id;
    for (size_t j = 0; j < items.size(); ++j) {
        LevelItem* item = items[j].get();
        if (!item) continue;
        const auto level = static_cast<int32_t>(j);
        const bool shown = level < world.LevelCount();
        // Boxes past the world's last level are switched off, not removed, so the page can be
        // filled again. The grid is laid out after the loop, once it is settled which boxes show.
        item->GetObject().SetActive(shown);
        if (shown)
            item->SetItem(world.id, level, PlayerData::GetCampaignStar(world.id, level),
                          PlayerData::IsCampaignUnlocked(world.id, level));
    }
    if (auto* g = GetObject().Get<nk::Grid>()) g->Reposition();
}

// --- CampaignUI ---

void CampaignUI::OnEnable() {
    GameData* g = GameData::instance;
    for (size_t i = 0; i < worlds.size(); ++i) {
        GridLevelItem* page = worlds[i].get();
        const World* world = g ? g->GetWorld(static_cast<int32_t>(i)) : nullptr;
        if (page && world) page->SetItem(*world);
    }
    // OnEnable runs at each opening, so the flag keeps the subscriptions to one set; without it
    // the callbacks would pile up and run several times per move. They hold a handle and do
    // nothing once the panel is gone.
    if (!subscribed_) {
        subscribed_ = true;
        if (nk::Grid* grid = grdLevel.get()) centerer = nk::Handle<nk::CenterOnChild>(grid->GetObject().Get<nk::CenterOnChild>());
        if (nk::CenterOnChild* c = centerer.get()) {
            nk::Handle<CampaignUI> self(this);
            c->onCenter.Subscribe([self](nk::Object* page) {
                if (CampaignUI* ui = self.get()) ui->Centering(page);
            });
            c->onFinished.Subscribe([self] {
                if (CampaignUI* ui = self.get()) ui->CenterDone();
            });
            // The first opening shows the world last played.
            if (!worlds.empty()) {
                // The hundreds of the stored value give the world: 307 would open page 3. The
                // clamp keeps a value beyond the table on the last page and a negative one on the
                // first.
                int last = std::clamp(PlayerData::LastPlayedCampaign() / 100, 0, static_cast<int>(worlds.size()) - 1);
                if (GridLevelItem* page = worlds[static_cast<size_t>(last)].get()) c->CenterOnImmediate(&page->GetObject());
            }
        }
    }
    // Back in the panel: the backdrop and the name follow the page the view kept.
    if (nk::CenterOnChild* c = centerer.get(); c && c->CenteredObject()) {
        Centering(c->CenteredObject());
        CenterDone();
    }
}

// Returns the page's place in worlds, or -1 when nothing is centred or the centred object is not a
// page; callers must test for that before indexing. ShowPageHint passes this number on as a world
// id, so the ids have to run from 0 in page order.
int CampaignUI::CenteredWorld() const {
    nk::CenterOnChild* c = centerer.get();
    if (!c || !c->CenteredObject()) return -1;
    for (size_t i = 0; i < worlds.size(); ++i)
        if (GridLevelItem* page = worlds[i].get(); page && &page->GetObject() == c->CenteredObject())
            return static_cast<int>(i);
    return -1;
}

void CampaignUI::SetWorldName(const std::string& wname) {
    if (nk::Label* l = lbWorld.get()) l->text = wname;
}

void CampaignUI::Centering(nk::Object* g) {
    for (auto& h : worlds) {
        GridLevelItem* page = h.get();
        if (!page || &page->GetObject() != g) continue;
        const World* world = GameData::instance ? GameData::instance->GetWorld(page->WordID) : nullptr;
        if (world) SetWorldName(world->name);
        if (AnimatedBackgroundController* bg = AnimatedBackgroundController::instance) bg->ShowBackground(page->WordID);
        return;
    }
}

void CampaignUI::ShowHint(const std::string& text) {
    if (nk::Label* l = lbHint.get()) l->text = text;
}

void CampaignUI::ShowPageHint() {
    const int i = CenteredWorld();
    if (i < 0) return;
    // A locked first level means the whole world is still closed. The empty text in the last case
    // is needed too: it clears a hint left by the previous page or by a tap on a locked box.
    if (!PlayerData::IsCampaignUnlocked(i, 0)) ShowHint(LockedLevelHint(i, 0));
    else if (i == 0 && PlayerData::GetCampaignStar(0, 0) == 0) ShowHint("Tap level 1 to start the campaign");
    else ShowHint("");
}

void CampaignUI::CenterDone() {
    ShowPageHint();
    // Both arrows are switched on first, so that one turned off on an earlier page recovers; then
    // the last page turns off the right one, or page 0 the left.
    set_arrow(sprLeft, true);
    set_arrow(sprRight, true);
    const int i = CenteredWorld();
    if (i < 0) return;
    if (i == static_cast<int>(worlds.size()) - 1) set_arrow(sprRight, false);
    else if (i == 0) set_arrow(sprLeft, false);
}

// This just asks the view to move. The name, hint and arrows follow from the centring callbacks,
// so they are not touched here.
void CampaignUI::NextWorld() {
    const int i = CenteredWorld();
    if (i < 0 || i + 1 >= static_cast<int>(worlds.size())) return;
    if (GridLevelItem* page = worlds[static_cast<size_t>(i + 1)].get())
        if (nk::CenterOnChild* c = centerer.get()) c->CenterOn(&page->GetObject());
}

void CampaignUI::PrevWorld() {
    const int i = CenteredWorld();
    if (i <= 0) return;
    if (GridLevelItem* page = worlds[static_cast<size_t>(i - 1)].get())
        if (nk::CenterOnChild* c = centerer.get()) c->CenterOn(&page->GetObject());
}

void CampaignUI::Close() {
    if (PanelsController* p = controller.get()) p->ShowOutMenu();
}

// --- the panel ---

CampaignUI* BuildCampaignPanel(nk::World& w, nk::Object* panels, PanelsController* pc) {
    nk::Object* p = menu::Panel(w, panels, "Campaign");
    // The page of levels and its arrows need less than the whole reference screen.
    nk::FitToWindow(*p, {1780, 1080});
    pc->panels[PanelsController::kCampaign] = nk::Handle<nk::Object>(p);
    auto* ui = p->Add<CampaignUI>();
    ui->controller = nk::Handle<PanelsController>(pc);

    nk::UiSprite* back = screen::Picture(w, p, "ui_panel_dark", {0, -100}, kPageSize + nk::Vec2{60, 40});
    back->drawMode = nk::DrawMode::Sliced;
    back->sliceBorder = 0.08f;
    back->color = nk::Color{1, 1, 1, 0.85f};
    ui->sprBG = nk::Handle<nk::UiSprite>(back);
    auto upright = std::make_shared<nk::UiArrangement>();
    // A tall phone's height goes to the page: its rows of levels spread out, the panel with them.
    upright->spread = nockout::ui::kTallSpread;
    nk::UiSpot backSpot{{0, kUprightY}, std::nullopt, 1, kUprightPage + nk::Vec2{60, 40}};
    backSpot.stretches = true;
    upright->Add(&back->GetObject(), backSpot);
    ui->lbWorld = nk::Handle<nk::Label>(menu::Title(w, p, "Campaign"));

    nk::Object* svObj = w.Create("ScrollView", p);
    svObj->SetLocalPosition({0, -100});
    auto* sv = svObj->Add<nk::ScrollView>();
    sv->movement = nk::ScrollView::Movement::Horizontal;
    sv->viewSize = kPageSize;
    upright->Add(svObj, {{0, kUprightY}});
    ui->scrollView = nk::Handle<nk::ScrollView>(sv);
    nk::Object* content = w.Create("Worlds", svObj);
    auto* pages = content->Add<nk::Grid>();
    pages->cellSize = {kPageSize.x, kPageSize.y};
    pages->arrangement = nk::Grid::Arrangement::Horizontal;
    content->Add<nk::CenterOnChild>();
    ui->grdLevel = nk::Handle<nk::Grid>(pages);

    // At least one page is built even without game data; OnEnable then leaves its boxes as they
    // are created here.
    const int worldCount = GameData::instance ? std::max(1, GameData::instance->GetWorldCount()) : 1;
    for (int i = 0; i < worldCount; ++i) {
        nk::Object* pageObj = w.Create("World " + std::to_string(i), content);
        auto* page = pageObj->Add<GridLevelItem>();
        auto* grid = pageObj->Add<nk::Grid>();
        grid->cellSize = kCell;
        grid->maxPerLine = kColumns;
        grid->centered = true;
        for (int j = 0; j < kBoxesPerPage; ++j) {
            nk::UiSprite* box = screen::Picture(w, pageObj, "ui_campain_box_map_locked", {0, 0}, {196, 160});
            box->GetObject().name = "Level " + std::to_string(j + 1);
            auto* item = box->GetObject().Add<LevelItem>();
            item->sprItem = nk::Handle<nk::UiSprite>(box);
            auto* button = box->GetObject().Add<nk::Button>();
            nk::Handle<LevelItem> hi(item);
            button->onClick.Subscribe([hi] {
                if (LevelItem* li = hi.get()) li->ClickItem();
            });
            nk::Label* num = screen::Label(w, &box->GetObject(), "", {0, 20}, 60);
            num->depth = 2;
            item->lbLevel = nk::Handle<nk::Label>(num);
            for (int s = 0; s < 3; ++s) {
                nk::UiSprite* star = screen::Picture(w, &box->GetObject(), "ui_campain_box_star_gray",
                                                     {(s - 1) * 50.0f, s == 1 ? -44.0f : -38.0f}, {48, 48});
                star->depth = 3;
                item->sprStar[static_cast<size_t>(s)] = nk::Handle<nk::UiSprite>(star);
            }
            page->items.emplace_back(item);
        }
        grid->Reposition();
        ui->worlds.emplace_back(page);
    }
    pages->Reposition();

    // side is -1 for the left arrow and 1 for the right. It picks the screen edge, and -side * 110
    // moves the arrow inwards from it; upright, the arrows stand 120 to either side of the lower
    // middle. The left one mirrors the same picture, and since set_arrow swaps the picture alone,
    // the flip lasts.
    auto arrow = [&](float side, bool flip, void (CampaignUI::*f)()) {
        nk::Object* holder = screen::Anchored(w, p, side < 0 ? "Prev" : "Next", {side, 0}, {-side * 110, -100});
        upright->Add(holder, {{side * 120, 75}, nk::Vec2{0, -1}, 0.8f});
        nk::Button* b = menu::Button(w, holder, "ui_campain_btn_next", "", {0, 0}, {130, 150}, [ui, f] { (ui->*f)(); });
        auto* s = b->GetObject().Get<nk::UiSprite>();
        s->drawMode = nk::DrawMode::Simple;
        s->flipX = flip;
        return nk::Handle<nk::UiSprite>(s);
    };
    nk::Object* hint = screen::Anchored(w, p, "Hint", {0, -1}, {0, 34});
    nk::Label* hl = screen::Label(w, hint, "", {0, 0}, 36, nk::Color::Bytes(255, 226, 120));
    hl->depth = 4;
    ui->lbHint = nk::Handle<nk::Label>(hl);
    upright->Add(hint, {{0, -300}, nk::Vec2{0, 1}});
    ui->sprLeft = arrow(-1, true, &CampaignUI::PrevWorld);
    ui->sprRight = arrow(1, false, &CampaignUI::NextWorld);
    menu::BackButton(w, p, [ui] { ui->Close(); });
    // The pages take the arrangement's rows and columns; the view stays on the world it showed.
    nk::Handle<nk::ScrollView> hsv(sv);
    nk::Handle<nk::Grid> hpages(pages);
    nk::Handle<CampaignUI> hui(ui);
    // The callback lives in the arrangement: it may hold it by address.
    const nk::UiArrangement* lay = upright.get();
    // The callback serves both layouts, so whatever it sets for one it must put back for the
    // other. With a Stretch of 1.2 the upright page is 830 * 1.2 = 996 high and its cells 168 *
    // 1.2 = 201.6. Capturing upright itself would make the arrangement keep itself alive.
    nk::ArrangeForPortrait(*p, {1080, 1350}, upright, [hsv, hpages, hui, lay](bool portrait) {
        nk::ScrollView* v = hsv.get();
        nk::Grid* g = hpages.get();
        CampaignUI* ui = hui.get();
        if (!v || !g || !ui) return;
        const float k = lay->Stretch();
        const nk::Vec2 page = portrait ? nk::Vec2{kUprightPage.x, kUprightPage.y * k} : kPageSize;
        v->viewSize = page;
        // A scroll still under way would be heading for a place measured with the old page size,
        // so it is stopped before the pages are laid out anew.
        v->StopMotion();
        g->cellSize = page;
        for (auto& h : ui->worlds)
            if (GridLevelItem* item = h.get())
                if (nk::Grid* levels = item->GetObject().Get<nk::Grid>()) {
                    const float boxes = portrait ? kUprightBoxes : 1.0f;
                    item->GetObject().SetLocalScale({boxes, boxes});
                    levels->cellSize = portrait ? nk::Vec2{kUprightCell.x, kUprightCell.y * k} : kCell;
                    levels->maxPerLine = portrait ? kUprightColumns : kColumns;
                    levels->Reposition();
                }
        g->Reposition();
        // A new page width moves the pages: two pages along is 2640 at 1320 each but 1880 at 940.
        // The centred one is therefore centred again at once, after the grid has been laid out.
        if (nk::CenterOnChild* c = g->GetObject().Get<nk::CenterOnChild>(); c && c->CenteredObject())
            c->CenterOnImmediate(c->CenteredObject());
    });
    return ui;
}

}  // namespace nockout
