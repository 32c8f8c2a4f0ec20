/*
 * Runs a ten-slot reward wheel, from drawing the rewards to paying them out. BuildVictorySpin
 * assembles the hidden objects and registers the wheel as the instance; ShowVictorySpin then
 * activates it, and SetVictorySpin resets it, draws the rewards and starts the routines. One index
 * ties the state together: cRewards, items, position and both prizes count slots 0 to 9, with -1
 * for a marker or prize not set yet. A spin just records its landing slot in prize1 or prize2, and
 * the payment waits for CloseSpin.
 */
#include "match/victory_spin_ui.h"

#include <cmath>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "match/match_services.h"
#include "match/screen_kit.h"
#include "match/solo_ui.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "progression/progression_links.h"
#include "progression/shop_ui.h"

namespace nockout {

namespace {

// Items build their sprite name from the id, and the jewel puts it first: outfit 3 gives "char3",
// jewel 3 gives "3_item". A type outside the switch falls back to "white".
std::string reward_picture(const ChestReward& r) {
    switch (r.type) {
        case ItemType::Gold: return "ui_mainmenu_header_icon_gold";
        case ItemType::Diamond: return "ui_mainmenu_header_icon_diamond";
        case ItemType::ManaPotion: return "ui_icon_potion";
        case ItemType::Outfit: return "char" + std::to_string(r.id);
        case ItemType::Bow: return "bow" + std::to_string(r.id);
        case ItemType::Jewel: return std::to_string(r.id) + "_item";
    }
    return "white";
}

// Gives an empty string for gold, diamonds and potions, for an id the catalogue does not know, and
// when no GameData exists, so the caller needs no null check.
std::string reward_name(const ChestReward& r) {
    const GameData* gd = GameData::instance;
    const Equipment* e = nullptr;
    if (gd) {
        if (r.type == ItemType::Outfit) {
            if (const OutfitTemplate* t = gd->catalogue.Outfit(r.id)) e = &t->equipment;
        } else if (r.type == ItemType::Bow) {
            if (const BowTemplateData* t = gd->catalogue.BowTemplate(r.id)) e = &t->equipment;
        } else if (r.type == ItemType::Jewel) {
            if (const JewelTemplateData* t = gd->catalogue.JewelTemplate(r.id)) e = &t->equipment;
        }
    }
    return e ? e->EquipmentName : std::string();
}

}  // namespace

// --- A slot ---

void SpinSlotTile::SetItem(const ChestReward& r) {
    // Tiles are reused from one wheel to the next, so the mark and the bright background left by
    // TickIt are undone first.
    ticked = false;
    if (nk::UiSprite* bg = background.get()) bg->color = nk::Color{0.12f, 0.14f, 0.2f, 0.9f};
    const bool item = r.type == ItemType::Outfit || r.type == ItemType::Bow || r.type == ItemType::Jewel;
    // An item is named under its picture, on two lines if it must (as wide as the slots' spacing
    // allows, a little wider than the tile); the picture moves up for it.
    if (nk::UiSprite* i = icon.get()) {
        i->picture = reward_picture(r);
        i->size = item ? nk::Vec2{118, 118} : nk::Vec2{150, 150};
        i->GetObject().SetLocalPosition(item ? nk::Vec2{0, 38} : nk::Vec2{0, 15});
    }
    if (nk::Label* l = amount.get()) {
        l->text = item ? reward_name(r) : "x" + std::to_string(r.amount);
        l->fontSize = item ? 33 : 40;
        // Wrapping and the fixed size are cleared before measuring, because a tile that held a
        // long name earlier still has both set. PrintedSize below then gives the width of the new
        // text on one line, at the font size just chosen.
        l->wrap = false;
        l->size = {0, 0};
        l->GetObject().SetLocalPosition(item ? nk::Vec2{0, -62} : nk::Vec2{0, -75});
        // Slots stand 260 apart on a wide window, so a limit of 246 leaves 14 units between
        // neighbouring names. A name 246 wide stays on one line; anything wider wraps.
        if (item && l->PrintedSize().x > 246) {
            l->wrap = true;
            l->size = {246, 0};
        }
    }
}

// The mark stays until the next SetItem, so after a second spin both won slots are lit together.
void SpinSlotTile::TickIt() {
    ticked = true;
    if (nk::UiSprite* bg = background.get()) bg->color = nk::Color{1, 1, 1, 0.5f};
}

// --- The wheel ---

std::array<ChestReward, VictorySpinUI::kSlots> VictorySpinUI::BuildRewards(int level, const GameData& d) {
    // Level counts from zero, so the gold factor is level + 1. For level 24 the factor is 25 and
    // the tier is 1: gold is 1000, 1250 and 1500, potions are 2, 4 and 6, diamonds are 10, and the
    // items are drawn for rank 2 or lower.
    const int a = level + 1;
    const int tier = level < 20 ? 0 : level < 60 ? 1 : 2;
    static constexpr int gold[3][3] = {{30, 40, 50}, {40, 50, 60}, {50, 60, 70}};
    static constexpr int potions[3][3] = {{1, 2, 3}, {2, 4, 6}, {10, 15, 20}};
    static constexpr int diamonds[3] = {5, 10, 15};
    std::array<ChestReward, kSlots> r{};
    for (int i = 0; i < 3; ++i) {
        // Slots 0 to 2 take gold, 3 to 5 potions, 6 diamonds and 7 to 9 the items. The upright
        // layout in BuildVictorySpin relies on the items being the last three.
        r[static_cast<size_t>(i)] = ChestReward(ItemType::Gold, 0, a * gold[tier][i]);
        r[static_cast<size_t>(3 + i)] = ChestReward(ItemType::ManaPotion, 0, potions[tier][i]);
    }
    r[6] = ChestReward(ItemType::Diamond, 0, diamonds[tier]);
    if (tier == 0) {
        r[7] = ChestReward(ItemType::Bow, d.GetRandomBowIDByRank(1), 1);
        r[8] = ChestReward(ItemType::Outfit, d.GetRandomStickmanIDByRank(1, true), 1);
        r[9] = ChestReward(ItemType::Jewel, d.GetRandomJewelIDByRank(1), 1);
    } else {
        const int rank = tier == 1 ? 2 : 3;
        r[7] = ChestReward(ItemType::Bow, d.GetRandomBowIDByRankEqualOrLower(rank, false), 1);
        r[8] = ChestReward(ItemType::Outfit, d.GetRandomStickmanIDByRankEqualOrLower(rank, true, false), 1);
        r[9] = ChestReward(ItemType::Jewel, d.GetRandomJewelIDByRankEqualOrLower(rank, false), 1);
    }
    return r;
}

void VictorySpinUI::Grant(const ChestReward& r) {
    // A failed grant is logged and goes no further, so CloseSpin still handles the other prize and
    // closes the wheel.
    if (!GrantChestReward(r))
        nk::log_warning("victory spin: the won item " + std::to_string(r.id) + " could not join the inventory");
}

void VictorySpinUI::ShowVictorySpin(int level) {
    VictorySpinUI* v = instance.get();
    if (!v) {
        nk::log_warning("victory spin: no reward wheel in this scene; the win's spin is lost");
        return;
    }
    // The root is inactive after building and after CloseSpin, so it is activated before
    // SetVictorySpin starts routines on it.
    v->GetObject().SetActive(true);
    v->SetVictorySpin(level);
}

// Showing activates the button, rewinds its tween and plays it, so it grows from its small
// starting size each time. Hiding rewinds before deactivating. A null tween is ignored.
void VictorySpinUI::Reveal(nk::Tween* t, bool on) {
    if (!t) return;
    if (on) {
        t->GetObject().SetActive(true);
        t->ResetToBeginning();
        t->PlayForward();
    } else {
        t->ResetToBeginning();
        t->GetObject().SetActive(false);
    }
}

// Reads the button's own active flag, which Reveal switches on before the growing tween plays, so
// this is already true while the button is still growing.
bool VictorySpinUI::ContinueShown() const {
    const nk::Tween* t = Continue.get();
    return t && t->GetObject().ActiveSelf();
}

bool VictorySpinUI::SpinAgainShown() const {
    const nk::Tween* t = SpinAgain.get();
    return t && t->GetObject().ActiveSelf();
}

void VictorySpinUI::SetVictorySpin(int level) {
    // Routines of an earlier wheel go first; one left running could still move the marker or write
    // a prize after the reset below.
    StopAllRoutines();
    if (nk::Object* c = choose.get()) c->SetActive(false);
    prize1 = prize2 = -1;
    position = -1;
    Reveal(SpinAgain.get(), false);
    Reveal(Continue.get(), false);
    // Without GameData the previous rewards stay in cRewards, and the tiles below are filled from
    // those.
    if (const GameData* gd = GameData::instance) cRewards = BuildRewards(level, *gd);
    for (size_t i = 0; i < items.size() && i < cRewards.size(); ++i)
        if (SpinSlotTile* t = items[i].get()) t->SetItem(cRewards[i]);
    StartRoutine(showSpinSlot());
    // The reveal runs alongside this wait. With ten tiles started 0.1 seconds apart and fading in
    // over 0.25, the last is fully visible after about 1.15 seconds, before the marker sets off.
    Spin(1.5f);
}

void VictorySpinUI::Spin(float waitBefore) { StartRoutine(cSpin(waitBefore)); }

nk::Routine VictorySpinUI::showSpinSlot() {
    // All tiles are rewound in a pass of their own, so that none from an earlier wheel stays
    // visible while it waits for its turn in the second loop.
    for (auto& h : items)
        if (SpinSlotTile* t = h.get())
            if (nk::Tween* tw = t->reveal.get()) tw->ResetToBeginning();
    for (auto& h : items) {
        if (SpinSlotTile* t = h.get())
            if (nk::Tween* tw = t->reveal.get()) tw->PlayForward();
        co_await nk::wait(0.1);
    }
}

// The marker and the slots are children of the same root, so a local position can be copied
// straight across. A slot of -1 is ignored, which lets the turn handler call this before the
// marker has moved.
void VictorySpinUI::MoveChooseTo(int slot) {
    nk::Object* c = choose.get();
    if (!c || slot < 0 || slot >= static_cast<int>(items.size())) return;
    if (SpinSlotTile* t = items[static_cast<size_t>(slot)].get()) c->SetLocalPosition(t->GetObject().LocalPosition());
}

nk::Routine VictorySpinUI::cSpin(float waitBefore) {
    // The result is fixed by these two draws, before anything moves: the landing slot is (start +
    // steps) % 10. Starting at 7 with 24 steps, the marker stops on slot 1 after about 2.4
    // seconds.
    const int steps = nk::rng().Range(20, 30);
    int pos = nk::rng().Range(0, kSlots);
    co_await nk::wait(waitBefore);
    for (int i = 0; i < steps; ++i) {
        co_await nk::wait(0.1);
        // The marker was hidden by SetVictorySpin and appears with its first step, not during the
        // wait before it.
        if (nk::Object* c = choose.get()) c->SetActive(true);
        pos = (pos + 1) % kSlots;
        position = pos;
        MoveChooseTo(pos);
        if (GameData* gd = GameData::instance) gd->PlayClickButtonSound();
    }
    if (nk::Tween* f = chooseFlash.get()) {
        f->ResetToBeginning();
        f->PlayForward();
    }
    auto tick = [this](int slot) {
        if (slot >= 0 && slot < static_cast<int>(items.size()))
            if (SpinSlotTile* t = items[static_cast<size_t>(slot)].get()) t->TickIt();
    };
    // An empty prize1 is what tells the first spin from the second. The prize is stored before the
    // pauses, so it is already settled when the buttons appear: SPIN AGAIN after one second,
    // CONTINUE a second later.
    if (prize1 == -1) {
        prize1 = pos;
        tick(pos);
        co_await nk::wait(1.0);
        Reveal(SpinAgain.get(), true);
        co_await nk::wait(1.0);
        PlaceContinue(false);
        Reveal(Continue.get(), true);
    } else {
        // The second prize is never the first.
        if (pos == prize1) {
            // One step is enough, since just one slot is taken, and the modulo keeps it on the
            // ring: landing on 9 again moves the marker to 0. The position is updated too, so a
            // turned window finds the marker's real slot.
            pos = (pos + 1) % kSlots;
            position = pos;
            MoveChooseTo(pos);
        }
        prize2 = pos;
        tick(pos);
        co_await nk::wait(1.0);
        // Alone on the row now: in the middle.
        PlaceContinue(true);
        Reveal(Continue.get(), true);
    }
}

// The offset of 230 mirrors SPIN AGAIN at -230. With an arrangement on the root, both the wide and
// the upright place are handed to it; without one, the wide place is set directly.
void VictorySpinUI::PlaceContinue(bool alone) {
    nk::Tween* c = Continue.get();
    if (!c) return;
    const float x = alone ? 0.0f : 230.0f;
    if (auto* lay = nk::ArrangementOf(GetObject())) lay->Place(&c->GetObject(), {x, kButtonsY}, {x, kButtonsYTall});
    else c->GetObject().SetLocalPosition({x, kButtonsY});
}

void VictorySpinUI::WatchVideoSpinAgain() {
    // A second spin needs a settled first prize and no second one yet.
    if (prize1 == -1 || prize2 != -1) return;
    nk::Handle<VictorySpinUI> self(this);
    (void)ServicesOf(GetWorld()).ShowRewarded(
        [self] {
            VictorySpinUI* v = self.get();
            // Checked again because the callback may run well after the press, when the wheel may
            // be gone or a second prize already drawn.
            if (!v || v->prize2 != -1) return;
            // The first spin may still be in its last pause, after which it would bring CONTINUE
            // up in the middle of the second spin.
            v->StopAllRoutines();
            v->Spin(0);
            Reveal(v->SpinAgain.get(), false);
            Reveal(v->Continue.get(), false);
        },
        nullptr);
}

void VictorySpinUI::CloseSpin() {
    if (prize1 >= 0) Grant(cRewards[static_cast<size_t>(prize1)]);
    if (prize2 >= 0) Grant(cRewards[static_cast<size_t>(prize2)]);
    // Clearing the prizes after granting means another call pays nothing more.
    prize1 = prize2 = -1;
    StopAllRoutines();
    GetObject().SetActive(false);
}

// --- Building ---

VictorySpinUI* BuildVictorySpin(nk::World& w, nk::Object* canvas) {
    using namespace solo_screen;
    nk::Object* root = w.Create("VictorySpinUI", canvas);
    nk::FitToWindow(*root);
    auto* v = root->Add<VictorySpinUI>();
    // A wide window shows the ring as two rows of five; an upright one as four columns of three
    // rows, the ring running round their edge.
    nk::UiArrangement* lay = screen::Arrange(*root);

    // Base of the drawing order: the dimmed backdrop lies at 200, then rays, panel, ribbon and
    // title up to 204, tile parts at 205 to 207, the marker at 208 and the buttons from 210. A new
    // part needs a step that fits between its neighbours.
    constexpr int kDepth = 200;
    Dim(w, root, 0.75f, kDepth);
    screen::Picture(w, root, "ui_rays", {0, 10}, {1300, 1300})->depth = kDepth + 1;
    // Wide enough to hide the results panels behind it, tall enough to hold its buttons.
    nk::UiSprite* panel = screen::Picture(w, root, "ui_panel", {0, -40}, {1780, 820});
    panel->depth = kDepth + 2;
    // Positions given at creation are for the wide window; the calls on the arrangement add the
    // upright ones.
    lay->Place(&panel->GetObject(), {0, -55});
    lay->Size(panel, {1060, 1170}, true);
    nk::UiSprite* ribbon = screen::Picture(w, root, "ui_ribbon", {0, 300}, {860, 150});
    ribbon->depth = kDepth + 3;
    lay->Place(&ribbon->GetObject(), {0, 467});
    nk::Label* title = screen::Label(w, root, "LUCKY SPIN", {0, 310}, 66, kGold);
    title->depth = kDepth + 4;
    lay->Place(&title->GetObject(), {0, 477});

    // Ten slots around a ring of two rows: the marker runs left to right on top, back below.
    // Upright, a ring round the edge of four columns and three rows, a little smaller, the three
    // items (the last three slots) one above the other down its left side so their names, wider
    // than the tiles, never meet.
    constexpr int kTallRing[VictorySpinUI::kSlots][2] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                                                         {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    for (int i = 0; i < VictorySpinUI::kSlots; ++i) {
        // The lower row counts backwards so the ring closes: slot 5 sits under slot 4 at x 520,
        // and slot 9 under slot 0 at x -520.
        const int col = i < 5 ? i : 9 - i;
        const float x = -520.0f + 260.0f * static_cast<float>(col);
        const float y = i < 5 ? 85.0f : -150.0f;
        nk::Object* slot = w.Create("Slot" + std::to_string(i), root);
        slot->SetLocalPosition({x, y});
        // The table holds column and row, with row 0 on top. Slot 4 at {3, 2} lands at x 322.5, y
        // -220.
        lay->Place(slot, {-322.5f + 215.0f * static_cast<float>(kTallRing[i][0]),
                          250.0f - 235.0f * static_cast<float>(kTallRing[i][1])});
        auto* panel = slot->Add<nk::Panel>();
        panel->alpha = 0;
        auto* tile = slot->Add<SpinSlotTile>();
        auto* tw = slot->Add<nk::Tween>();
        tw->property = nk::TweenProperty::Alpha;
        tw->fromValue = 0;
        tw->toValue = 1;
        tw->duration = 0.25f;
        tw->SetEnabled(false);
        tile->reveal = tw;
        nk::UiSprite* bg = screen::Picture(w, slot, "ui_armory_slot_gray", {0, 0}, {220, 220});
        bg->depth = kDepth + 5;
        lay->Size(bg, {200, 200});
        tile->background = bg;
        nk::UiSprite* icon = screen::Picture(w, slot, "white", {0, 15}, {150, 150});
        icon->depth = kDepth + 6;
        tile->icon = icon;
        nk::Label* l = screen::Label(w, slot, "", {0, -75}, 40);
        l->depth = kDepth + 7;
        tile->amount = l;
        // The order of insertion matters, as this index is also the one into cRewards.
        v->items.emplace_back(tile);
    }
    nk::Object* choose = w.Create("choose", root);
    auto* glow = choose->Add<nk::UiSprite>();
    glow->picture = "ui_glow";
    glow->size = {290, 290};
    glow->depth = kDepth + 8;
    glow->color = nk::Color::Bytes(255, 230, 120);
    lay->Size(glow, {264, 264});
    auto* flash = choose->Add<nk::Tween>();
    flash->property = nk::TweenProperty::Alpha;
    flash->fromValue = 1;
    flash->toValue = 0.2f;
    flash->duration = 0.15f;
    flash->style = nk::TweenStyle::PingPong;
    flash->SetEnabled(false);
    v->choose = choose;
    v->chooseFlash = flash;
    choose->SetActive(false);

    nk::Handle<VictorySpinUI> h(v);
    // Returns the tween rather than the button, because SpinAgain and Continue are tween handles;
    // the button's object is reached through GetObject. Each button starts hidden with its tween
    // disabled, until Reveal shows it.
    auto button = [&](const char* pic, const char* caption, nk::Vec2 pos, std::function<void()> f) {
        nk::Button* b = screen::Button(w, root, pic, caption, pos, {400, 120}, std::move(f));
        b->GetObject().name = caption;
        Raise(b->GetObject(), kDepth + 10);
        auto* t = b->GetObject().Add<nk::Tween>();
        t->property = nk::TweenProperty::Scale;
        t->fromVec = {0.2f, 0.2f};
        t->toVec = {1, 1};
        t->duration = 0.25f;
        t->curve = nk::TweenCurve::EaseOut;
        t->SetEnabled(false);
        b->GetObject().SetActive(false);
        return t;
    };
    v->SpinAgain = button("ui_btn_blue", "SPIN AGAIN", {-230, VictorySpinUI::kButtonsY}, [h] { if (h) h->WatchVideoSpinAgain(); });
    v->Continue = button("ui_btn_green", "CONTINUE", {230, VictorySpinUI::kButtonsY}, [h] { if (h) h->CloseSpin(); });
    lay->Place(&v->SpinAgain->GetObject(), {-230, VictorySpinUI::kButtonsYTall});
    v->PlaceContinue(false);
    // The marker follows its slot to the slot's place on the turned window.
    lay->OnTurn([h](bool) {
        if (VictorySpinUI* spin = h.get()) spin->MoveChooseTo(spin->position);
    });
    // The way to the second spin is written on its button, under the caption.
    if (nk::Label* caption = v->SpinAgain->GetObject().GetInChildren<nk::Label>(true)) {
        // This runs before the second label is added below, so the label found is the caption. It
        // moves up and shrinks to make room.
        caption->GetObject().SetLocalPosition({0, 16});
        caption->fontSize = 46;
    }
    screen::Label(w, &v->SpinAgain->GetObject(), "watch a video", {0, -31}, 34)->depth = kDepth + 12;
    root->SetActive(false);
    // The instance is kept per thread, so the wheel has to be built and shown on the same one.
    // Building another wheel there replaces it.
    VictorySpinUI::instance = v;
    // The shop opens the wheel of the scene on show.
    LinksOf(w).showVictorySpin = [](int32_t level) { VictorySpinUI::ShowVictorySpin(level); };
    return v;
}

}  // namespace nockout
