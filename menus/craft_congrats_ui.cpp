/*
 * Plays the result of a craft as a timed sequence over a dimmed screen. BuildCraftCongrats makes
 * the hidden panel and its tweens once; ShowPanel fills the slots, rewinds the tweens and starts
 * ShowAnimate, which pops the inputs in and then sends them to the centre. The end of the third
 * input's flight calls HideOldItems, which swaps the inputs for the result, and the button calls
 * Continue, which refreshes the armory and hides the panel. The same objects serve every show, so
 * ShowPanel has to undo what the last one left.
 */
#include "menus/craft_congrats_ui.h"

#include "menus/armory_slot.h"
#include "menus/armory_ui.h"
#include "menus/menu_kit.h"
#include "platform/core/world.h"

namespace nockout {

void CraftCongratsUI::ShowPanel(const std::vector<InventoryItem>& items, const InventoryItem& resultItem,
                                ArmoryUI* armory) {
    controller = nk::Handle<ArmoryUI>(armory);
    GetObject().SetActive(true);
    for (size_t i = 0; i < inputSlots.size(); ++i) {
        InputTile& t = inputSlots[i];
        ArmorySlot* s = t.slot.get();
        if (!s) continue;
        // HideOldItems switched the input slots off during the last show, so they are switched on
        // again here.
        s->GetObject().SetActive(true);
        if (i < items.size()) s->SetItem(items[i], nullptr);
        // Enabled only to be rewound, then disabled: the tile waits in its own column, at scale
        // zero, until ShowAnimate plays it.
        if (nk::Tween* p = t.position.get()) {
            p->SetEnabled(true);
            p->ResetToBeginning();
            p->SetEnabled(false);
        }
        if (nk::Tween* sc = t.scale.get()) {
            sc->SetEnabled(true);
            sc->ResetToBeginning();
            sc->SetEnabled(false);
        }
    }
    if (ArmorySlot* out = outputSlot.get()) out->SetItem(resultItem, nullptr);
    // Back to scale zero, or the result, title and button of an earlier show would stand at full
    // size while the inputs still fly.
    for (nk::Tween* t : {outputScale.get(), title.get(), continueButton.get()}) {
        if (!t) continue;
        t->SetEnabled(true);
        t->ResetToBeginning();
        t->SetEnabled(false);
    }
    StartRoutine(ShowAnimate());
}

// The tiles start 0.08 s apart, so the third starts at about 0.16 s and its 0.25 s tween ends at
// about 0.41 s. The flight begins at about 0.54 s (3 x 0.08 + 0.3), when the tiles have reached
// full size.
nk::Routine CraftCongratsUI::ShowAnimate() {
    for (InputTile& t : inputSlots) {
        if (nk::Tween* sc = t.scale.get()) {
            sc->SetEnabled(true);
            sc->PlayForward();
        }
        co_await nk::wait(0.08f);
    }
    co_await nk::wait(0.3f);
    for (InputTile& t : inputSlots)
        if (nk::Tween* p = t.position.get()) {
            p->SetEnabled(true);
            p->PlayForward();
        }
    co_await nk::next_frame();
}

void CraftCongratsUI::HideOldItems() {
    for (InputTile& t : inputSlots) {
        if (nk::Tween* p = t.position.get()) p->SetEnabled(false);
        if (ArmorySlot* s = t.slot.get()) s->GetObject().SetActive(false);
    }
    // The inputs are gone: the new item, the title and the way on appear.
    for (nk::Tween* t : {outputScale.get(), title.get(), continueButton.get()}) {
        if (!t) continue;
        t->SetEnabled(true);
        t->PlayForward();
    }
}

void CraftCongratsUI::Continue() {
    if (ArmoryUI* a = controller.get()) {
        a->ShowCraft();
        a->ShowInventory();
    }
    GetObject().SetActive(false);
}

CraftCongratsUI* BuildCraftCongrats(nk::World& w, nk::Object* parent) {
    nk::Object* root = w.Create("CraftCongrats", parent);
    root->Add<nk::Panel>();
    nk::UiSprite* dim = screen::Picture(w, root, "ui_dim", {0, 0}, {12000, 12000});
    dim->color = nk::Color{0, 0, 0, 0.75f};
    dim->blocksPointer = true;
    auto* ui = root->Add<CraftCongratsUI>();

    nk::UiSprite* rays = screen::Picture(w, root, "ui_rays", {0, 40}, {900, 900});
    rays->color = nk::Color{1, 0.9f, 0.5f, 0.5f};
    nk::TweenRotation(rays->GetObject(), 0, 360, 12, nk::TweenStyle::Loop)->ignoreTimeScale = true;

    nk::Label* title = screen::Label(w, root, "Forged!", {0, 360}, 96, nk::Color::Bytes(255, 226, 120));
    title->shadow = true;
    nk::Tween* tt = nk::TweenScale(title->GetObject(), {0, 0}, {1, 1}, 0.35f);
    tt->curve = nk::TweenCurve::EaseOut;
    ui->title = nk::Handle<nk::Tween>(tt);

    nk::Handle<CraftCongratsUI> h(ui);
    const float xs[] = {-420, 0, 420};
    for (int i = 0; i < 3; ++i) {
        ArmorySlot* s = MakeArmorySlot(w, root, "Input " + std::to_string(i), {xs[i], 40}, 240, false);
        nk::Object& o = s->GetObject();
        nk::Tween* sc = nk::TweenScale(o, {0, 0}, {1, 1}, 0.25f);
        sc->curve = nk::TweenCurve::EaseOut;
        nk::Tween* pos = nk::TweenPosition(o, {xs[i], 40}, {0, 40}, 0.35f);
        pos->curve = nk::TweenCurve::EaseIn;
        // The three flights start together and last 0.35 s each, so the end of the third stands
        // for all. Without this callback the result and the Continue button would stay at scale
        // zero.
        if (i == 2)
            pos->onFinished = [h] {
                if (CraftCongratsUI* c = h.get()) c->HideOldItems();
            };
        // The order follows InputTile: slot, position, scale. The two tweens have the same type,
        // so swapping them would still compile.
        ui->inputSlots[static_cast<size_t>(i)] = {nk::Handle<ArmorySlot>(s), nk::Handle<nk::Tween>(pos),
                                                  nk::Handle<nk::Tween>(sc)};
    }
    ArmorySlot* out = MakeArmorySlot(w, root, "Result", {0, 40}, 320, false);
    nk::Tween* os = nk::TweenScale(out->GetObject(), {0, 0}, {1, 1}, 0.45f);
    os->curve = nk::TweenCurve::EaseOut;
    ui->outputSlot = nk::Handle<ArmorySlot>(out);
    ui->outputScale = nk::Handle<nk::Tween>(os);

    nk::Button* cont = menu::Button(w, root, "ui_btn_green", "Continue", {0, -330}, {400, 130}, [h] {
        if (CraftCongratsUI* c = h.get()) c->Continue();
    });
    nk::Tween* ct = nk::TweenScale(cont->GetObject(), {0, 0}, {1, 1}, 0.3f);
    // The button starts 0.25 s into the reveal and ends at 0.55 s, just behind the result's 0.45
    // s.
    ct->delay = 0.25f;
    ui->continueButton = nk::Handle<nk::Tween>(ct);
    for (nk::Tween* t : {tt, os, ct}) t->ignoreTimeScale = true;
    root->SetActive(false);
    return ui;
}

}  // namespace nockout
