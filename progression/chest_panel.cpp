/*
 * Builds the chest reward panel once, hidden, and reuses it for each chest. SetShow fills the
 * tiles and switches on one chest, whose OnEnable starts the drop-in; a tap or the end of that
 * tween reaches OpenIt, which calls OpenChest, and the ShowItemNow routine then flies the tiles
 * out and brings up the button for Continue. SetShow does not activate the panel's own object,
 * which Build leaves inactive and Continue switches off again. Callbacks and members hold handles
 * that are tested before use, as the objects may be gone by then.
 */
#include "progression/chest_panel.h"

#include "data/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/grid.h"
#include "platform/ui/ui_canvas.h"
#include "progression/progression_links.h"
#include "progression/ui_kit.h"
#include "platform/ui/ui_arrange.h"

namespace nockout {

namespace {

// A tween that waits until it is played.
nk::Tween* idleTween(nk::Object& o, nk::TweenProperty p, float duration) {
    auto* t = o.Add<nk::Tween>();
    t->property = p;
    t->duration = duration;
    // Keeps the animation running at real speed when game time is slowed or stopped; the routine's
    // wait_real pauses match it.
    t->ignoreTimeScale = true;
    t->SetEnabled(false);
    return t;
}

const char* rankFrame(int32_t rank) {
    switch (rank) {
        case 1: return "ui_armory_slot_gray";
        case 2: return "ui_armory_slot_green";
        case 3: return "ui_armory_slot_blue";
        case 4: return "ui_slot_purple";
        case 5: return "ui_armory_slot_yellow";
        default: return "";
    }
}

void show(const nk::Handle<nk::UiSprite>& s, bool on) {
    if (s) s->GetObject().SetActive(on);
}

}  // namespace

// --- ChestRewardItem ---

ChestRewardItem* ChestRewardItem::Build(nk::World& w, nk::Object* parent) {
    nk::Object* root = w.Create("RewardItem", parent);
    root->Add<nk::Panel>();  // first: the alpha tween fades the whole tile
    auto* item = root->Add<ChestRewardItem>();
    // The six icons lie nearly on top of each other; SetItem leaves one of them visible.
    item->sprBG = ui::Pic(w, root, "ui_armory_slot_gray", {0, 30}, {190, 190});
    item->sprIconBow = ui::Pic(w, root, "bow0_icon", {0, 40}, {140, 140});
    item->sprIconChar = ui::Pic(w, root, "char0", {0, 40}, {140, 140});
    item->sprIconJewel = ui::Pic(w, root, "0_item", {0, 30}, {130, 130});
    item->sprGold = ui::Pic(w, root, "ui_mainmenu_header_icon_gold", {0, 30}, {120, 120});
    item->sprDiamond = ui::Pic(w, root, "ui_mainmenu_header_icon_diamond", {0, 30}, {120, 120});
    item->sprMana = ui::Pic(w, root, "ui_icon_potion", {0, 30}, {120, 120});
    nk::Object* stars = w.Create("Stars", root);
    stars->SetLocalPosition({0, -58});
    auto* grid = stars->Add<nk::Grid>();
    grid->cellSize = {34, 34};
    grid->centered = true;
    // One star for each possible rank, 1 to 5; SetItem switches off those above the item's rank.
    for (int i = 0; i < 5; ++i) item->starObject.emplace_back(&ui::Pic(w, stars, "ui_star_yellow", {}, {34, 34})->GetObject());
    item->gridStar = stars;
    item->lbName = ui::Text(w, root, "", {0, -100}, 30, kSize.x);
    item->tpos = idleTween(*root, nk::TweenProperty::Position, 0.35f);
    item->tpos->curve = nk::TweenCurve::EaseOut;
    nk::Tween* a = idleTween(*root, nk::TweenProperty::Alpha, 0.25f);
    a->fromValue = 0;
    a->toValue = 1;
    item->taph = a;
    return item;
}

void ChestRewardItem::SetItem(const ChestReward& r) {
    // A tile is reused, so the icon of its previous reward has to go before the new one is shown.
    for (auto* s : {&sprIconBow, &sprIconChar, &sprIconJewel, &sprGold, &sprDiamond, &sprMana}) show(*s, false);
    const GameData* gd = GameData::instance;
    // Stays null for gold, diamonds and potions, and for gear without a template; those tiles get
    // the gray frame and no stars.
    const Equipment* tpl = nullptr;
    auto name = [this](const std::string& t) {
        if (lbName) ui::SetFitted(lbName.get(), t, 30, kSize.x);
    };
    switch (r.type) {
        case ItemType::Gold: show(sprGold, true); name("+" + std::to_string(r.amount)); break;
        case ItemType::Diamond: show(sprDiamond, true); name("+" + std::to_string(r.amount)); break;
        case ItemType::ManaPotion: show(sprMana, true); name("+" + std::to_string(r.amount)); break;
        case ItemType::Outfit:
            show(sprIconChar, true);
            sprIconChar->picture = "char" + std::to_string(r.id);
            if (gd)
                if (const OutfitTemplate* t = gd->GetStickmanTemplate(r.id, true)) tpl = &t->equipment;
            break;
        case ItemType::Bow:
            show(sprIconBow, true);
            sprIconBow->picture = "bow" + std::to_string(r.id) + "_icon";
            if (gd)
                if (const BowTemplateData* t = gd->GetBowTemplate(r.id)) tpl = &t->equipment;
            break;
        case ItemType::Jewel:
            show(sprIconJewel, true);
            sprIconJewel->picture = std::to_string(r.id) + "_item";
            if (gd)
                if (const JewelTemplateData* t = gd->GetJewelTemplate(r.id)) tpl = &t->equipment;
            break;
    }
    if (tpl) {
        name(tpl->EquipmentName);
        if (gridStar) gridStar->SetActive(true);
        if (sprBG) sprBG->picture = rankFrame(tpl->Rank);
        // Rank 3 lights indices 0, 1 and 2 and hides 3 and 4. The grid is laid out again
        // afterwards so the row suits the new number of stars.
        for (size_t i = 0; i < starObject.size(); ++i)
            if (starObject[i]) starObject[i]->SetActive(static_cast<int32_t>(i) < tpl->Rank);
        if (gridStar)
            if (auto* g = gridStar->Get<nk::Grid>()) g->Reposition();
    } else {
        if (gridStar) gridStar->SetActive(false);
        if (sprBG) sprBG->picture = "ui_armory_slot_gray";
    }
    // Takes back the half-transparent frame that TickIt leaves on a won tile.
    if (sprBG) sprBG->color = nk::kWhite;
    // Rewinds the fade to alpha 0, which hides the whole tile through its Panel until Run plays
    // it.
    if (taph) taph->ResetToBeginning();
}

void ChestRewardItem::Run(nk::Vec2 start) {
    if (tpos) {
        tpos->fromVec = start;
        // The tile's current position becomes the goal, so the grid must have placed it before Run
        // is called. Calling again in mid-flight would make an in-between point the goal.
        tpos->toVec = GetObject().LocalPosition();
        tpos->ResetToBeginning();
        tpos->PlayForward();
    }
    if (taph) {
        taph->ResetToBeginning();
        taph->PlayForward();
    }
}

void ChestRewardItem::TickIt() {
    // Fades the frame alone; the icon, stars and name are separate widgets and keep their full
    // colour.
    if (sprBG) sprBG->color = {1, 1, 1, 0.5f};
}

// --- ChestAnimate ---

void ChestAnimate::OnEnable() {
    // Runs each time the chest is switched on, so one chest object can be opened again for a later
    // reward.
    opened_ = false;
    if (closeg) closeg->SetActive(true);
    if (openg) openg->SetActive(false);
    if (intro) {
        intro->ResetToBeginning();
        intro->PlayForward();
    }
}

void ChestAnimate::OpenIt() {
    // Both the tap and the end of the drop-in call this. A tap during the 0.7 s drop opens the
    // chest early, and the tween's later call then stops here instead of restarting the reveal.
    if (opened_) return;
    opened_ = true;
    if (closeg) closeg->SetActive(false);
    if (openg) openg->SetActive(true);
    if (CongratsPanelUI* p = controller.get()) p->OpenChest();
}

// --- CongratsPanelUI ---

CongratsPanelUI* CongratsPanelUI::Build(nk::World& w, nk::Object* parent) {
    nk::Object* root = w.Create("ChestRewardPanel", parent);
    nk::FitToWindow(*root, {1300, 1000});
    auto* panel = root->Add<CongratsPanelUI>();
    // Upright the rewards take two rows under the chest.
    auto upright = std::make_shared<nk::UiArrangement>();
    nk::UiSprite* dim = ui::Pic(w, root, "ui_dim", {0, 0}, {12000, 12000});
    // Stops presses from reaching the widgets under the panel; the picture is far larger than the
    // 1300x1000 layout so that no edge shows.
    dim->blocksPointer = true;
    // An opaque night behind the chest: the panels it opens over must not show through.
    ui::Pic(w, root, "white", {0, 0}, {12000, 12000})->color = nk::Color::Bytes(16, 12, 30, 255);
    panel->lbTitle = ui::Text(w, root, "Chest opened!", {0, 345}, 60, 900);
    upright->Add(&panel->lbTitle->GetObject(), {{0, 470}});

    // The light the rewards fly out of, behind the chest.
    nk::Object* glow = w.Create("Light", root);
    // The same place as the chests below, in both orientations. ShowItemNow takes the light's
    // position as the start of the flights, so move them together.
    glow->SetLocalPosition({0, 125});
    upright->Add(glow, {{0, 250}});
    nk::UiSprite* rays = ui::Pic(w, glow, "ui_rays", {0, 0}, {560, 560});
    rays->color = {1, 0.93f, 0.6f, 0.8f};
    nk::TweenRotation(rays->GetObject(), 0, -360, 12, nk::TweenStyle::Loop)->ignoreTimeScale = true;
    ui::Pic(w, glow, "ui_glow", {0, 0}, {420, 420})->color = {1, 0.95f, 0.7f, 0.9f};
    panel->anhsang = glow;

    const char* kinds[] = {"common", "rare", "epic"};
    // Same order as kinds, and as the ids 0, 1 and 2 that SetShow maps to these chests.
    nk::Handle<ChestAnimate>* slots[] = {&panel->commonChest, &panel->rareChest, &panel->epicChest};
    for (int k = 0; k < 3; ++k) {
        nk::Object* chest = w.Create(std::string("Chest_") + kinds[k], root);
        chest->SetLocalPosition({0, 125});
        upright->Add(chest, {{0, 250}});
        auto* anim = chest->Add<ChestAnimate>();
        anim->controller = panel;
        nk::UiSprite* closed = ui::Pic(w, chest, std::string("ui_chest_") + kinds[k], {0, 0}, {330, 300});
        nk::UiSprite* open = ui::Pic(w, chest, std::string("ui_chest_") + kinds[k] + "_open", {0, 0}, {330, 300});
        anim->closeg = &closed->GetObject();
        anim->openg = &open->GetObject();
        // A tap opens it; so does the end of its drop-in.
        auto* tap = closed->GetObject().Add<nk::Button>();
        // The callbacks capture a handle instead of the raw pointer, so one that fires after the
        // chest is gone does nothing.
        nk::Handle<ChestAnimate> ha(anim);
        tap->onClick += [ha] {
            if (ha) ha->OpenIt();
        };
        nk::Tween* drop = chest->Add<nk::Tween>();
        drop->property = nk::TweenProperty::Scale;
        drop->fromVec = {0.2f, 0.2f};
        drop->toVec = {1, 1};
        drop->duration = 0.7f;
        drop->curve = nk::TweenCurve::EaseOut;
        drop->ignoreTimeScale = true;
        drop->onFinished = [ha] {
            if (ha) ha->OpenIt();
        };
        anim->intro = drop;
        // Each chest waits switched off; SetShow activates the one it needs, and that starts the
        // drop-in.
        chest->SetActive(false);
        *slots[k] = anim;
    }

    nk::Object* grid = w.Create("Rewards", root);
    grid->SetLocalPosition({0, -195});
    auto* g = grid->Add<nk::Grid>();
    // Leaves 30 px across and 10 px down between tiles of kSize. Five in a row take 1250 px,
    // inside the 1300 px landscape width; upright, three per line take 750 px and the other two
    // are centred below.
    g->cellSize = {250, 280};
    g->centered = true;
    g->centerLastLine = true;
    panel->gridItem = grid;
    upright->Add(grid, {{0, -150}});
    // Five tiles match the largest draw, an epic chest's; SetShow only logs a warning for rewards
    // beyond them.
    for (int i = 0; i < 5; ++i) panel->items.emplace_back(ChestRewardItem::Build(w, grid));

    nk::Button* cont = ui::Btn(w, root, "ui_btn_green", "Continue", {0, -430}, {360, 110}, nullptr);
    upright->Add(&cont->GetObject(), {{0, -530}});
    nk::Handle<nk::Grid> hg(g);
    nk::ArrangeForPortrait(*root, {1000, 1300}, upright, [hg](bool portrait) {
        if (nk::Grid* grid = hg.get()) {
            grid->maxPerLine = portrait ? 3 : 0;
            grid->Reposition();
        }
    });
    nk::Handle<CongratsPanelUI> hp(panel);
    cont->onClick += [hp] {
        if (hp) hp->Continue();
    };
    nk::Tween* pop = idleTween(cont->GetObject(), nk::TweenProperty::Scale, 0.3f);
    pop->fromVec = {0, 0};
    pop->toVec = {1, 1};
    pop->curve = nk::TweenCurve::EaseOut;
    panel->continueButton = pop;
    panel->continueTouch = cont;
    root->SetActive(false);
    return panel;
}

void CongratsPanelUI::SetShow(std::vector<ChestReward> r, int32_t chestID) {
    rewards = std::move(r);
    revealed_ = false;
    // Lets Continue work again. The flag starts out true, so Continue does nothing before the
    // first SetShow.
    closed_ = false;
    if (anhsang) anhsang->SetActive(false);
    if (continueButton) {
        // Rewinding puts the button at scale 0 and disabling the tween holds it there until
        // ShowItemNow plays it. Touch is switched off as well, so the button cannot be pressed
        // before the rewards are out.
        continueButton->ResetToBeginning();
        continueButton->SetEnabled(false);
    }
    if (continueTouch) continueTouch->SetTouchEnabled(false);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        // With two rewards, tiles 0 and 1 are filled and tiles 2 to 4 switched off; ShowItemNow
        // skips the inactive ones.
        const bool used = i < rewards.size();
        items[i]->GetObject().SetActive(used);
        if (used) items[i]->SetItem(rewards[i]);
    }
    if (rewards.size() > items.size())
        nk::log_warning("chest panel: " + std::to_string(rewards.size()) + " rewards, room for " +
                        std::to_string(items.size()));
    // Has to come after the tiles are switched on or off and before Run, which reads each tile's
    // place.
    if (gridItem)
        if (auto* g = gridItem->Get<nk::Grid>()) g->Reposition();
    if (lbTitle) {
        const char* names[] = {"Common chest", "Rare chest", "Epic chest"};
        // Any id other than 0 or 1 gets the epic title, and the choice of chest below follows the
        // same rule.
        lbTitle->text = names[chestID == 0 ? 0 : chestID == 1 ? 1 : 2];
    }
    // Exactly one chest picture; showing it restarts its drop-in.
    ChestAnimate* shown = chestID == 0 ? commonChest.get() : chestID == 1 ? rareChest.get() : epicChest.get();
    // All three go off first, even the one about to be shown, so that switching it on is a real
    // change and OnEnable resets it.
    for (ChestAnimate* c : {commonChest.get(), rareChest.get(), epicChest.get()})
        if (c) c->GetObject().SetActive(false);
    if (shown) shown->GetObject().SetActive(true);
}

void CongratsPanelUI::OpenChest() {
    if (anhsang) anhsang->SetActive(true);
    // Ends a reveal still in progress, so that two routines never move the same tiles.
    StopAllRoutines();
    StartRoutine(ShowItemNow());
}

nk::Routine CongratsPanelUI::ShowItemNow() {
    nk::Vec2 start = anhsang ? anhsang->LocalPosition() : nk::Vec2{};
    // Moves the start from the panel's space into the grid's, where the tiles live. In landscape
    // the light at (0, 125) minus the grid at (0, -195) gives (0, 320).
    if (gridItem) start = start - gridItem->LocalPosition();
    for (auto& h : items) {
        if (!h || !h->GetObject().ActiveSelf()) continue;
        h->Run(start);
        // Shorter than the 0.35 s flight, so up to three tiles are in the air together. For five
        // tiles the button comes after 5 x 0.12 + 1.0 = 1.6 s.
        co_await nk::wait_real(0.12);
    }
    co_await nk::wait_real(1.0);
    if (continueButton) {
        continueButton->ResetToBeginning();
        continueButton->PlayForward();
    }
    if (continueTouch) continueTouch->SetTouchEnabled(true);
    revealed_ = true;
}

void CongratsPanelUI::Continue() {
    if (closed_) return;  // the rewards are owned already; Continue closes the panel once
    closed_ = true;
    rewards.clear();
    // The link is optional and is called while the panel is still active.
    if (const auto& badge = LinksOf(GetWorld()).checkArmory) badge();
    GetObject().SetActive(false);
}

}  // namespace nockout
