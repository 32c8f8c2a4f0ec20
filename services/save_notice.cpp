/*
 * Shows a modal message when the settings store reports a failed write. MakeSaveFailureNotice
 * builds the hidden panel, and the component's Awake claims the single slot and registers with the
 * store. From then on a failure goes from the store's handler to Show, which writes the reason and
 * opens the panel until OK closes it. The handler and the button hold the notice by handle, so a
 * late call does nothing once it is gone.
 */
#include "services/save_notice.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_canvas.h"
#include "services/keep_across_scenes.h"

namespace nockout {
namespace {

// Tints the plain "white" picture, so the notice needs no artwork of its own.
nk::UiSprite* flat(nk::World& w, nk::Object* parent, const char* name, nk::Vec2 pos, nk::Vec2 size, nk::Color c,
                   int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = "white";
    s->size = size;
    s->color = c;
    s->depth = depth;
    return s;
}

nk::Label* text(nk::World& w, nk::Object* parent, const char* name, const std::string& t, nk::Vec2 pos, float size,
                nk::Color c, int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* l = o->Add<nk::Label>();
    l->text = t;
    l->fontSize = size;
    l->color = c;
    l->outline = true;
    l->depth = depth;
    return l;
}

}  // namespace

// Only the object that wins the slot registers with the store. A duplicate stops before that and
// so cannot take the failures away from the first.
void SaveFailureNotice::Awake() {
    if (!ClaimSingleInstance(this, instance)) {
        duplicate_ = true;
        return;
    }
    nk::Handle<SaveFailureNotice> self(this);
    nk::set_store_failure_handler([self](const std::string& why) {
        if (SaveFailureNotice* n = self.get()) n->Show(why);
    });
}

// The instance test has to come before the release, which gives up the slot it reads. A duplicate
// returns early, so it does not unregister the live notice.
void SaveFailureNotice::OnDestroy() {
    if (duplicate_) return;
    if (instance == this) nk::set_store_failure_handler(nullptr);
    ReleaseSingleInstance(this, instance);
}

// The store's message stands on a line of its own between the fixed first and last lines.
std::string SaveFailureNotice::ReasonText(const std::string& storeMessage) {
    return "What you just did was not saved and has been undone; everything saved before it is kept.\n" +
           storeMessage + "\nFree some disk space or make the game's folder writable, then try again.";
}

// Both handles are tested because the notice can be registered with the store before
// MakeSaveFailureNotice has filled them in.
void SaveFailureNotice::Show(const std::string& why) {
    if (lbWhy) lbWhy->text = ReasonText(why);
    if (panel) panel->SetActive(true);
}

void SaveFailureNotice::Close() {
    if (panel) panel->SetActive(false);
}

bool SaveFailureNotice::Showing() const { return panel && panel->ActiveSelf(); }

// A second call returns the existing notice and builds nothing in the given world.
SaveFailureNotice* MakeSaveFailureNotice(nk::World& w) {
    if (SaveFailureNotice::instance) return SaveFailureNotice::instance;
    nk::Object* root = w.Create("SaveFailureNotice");
    auto* notice = root->Add<SaveFailureNotice>();
    nk::Object* canvasObj = w.Create("NoticeCanvas", root);
    auto* canvas = canvasObj->Add<nk::UiCanvas>();
    canvas->priority = 300;
    canvas->sortingOrder = 900;  // above every screen and the loading panel
    nk::Object* panel = w.Create("NoticePanel", canvasObj);
    nk::FitToWindow(*panel, {1440, 740});
    // The dimmer spreads far past the 1440 by 740 layout and blocks the pointer, so the game
    // behind cannot be clicked while the notice is open.
    flat(w, panel, "Dim", {0, 0}, {12000, 12000}, nk::Color{0, 0, 0, 0.6f}, 0)->blocksPointer = true;
    // The box on top is 20 units smaller each way, which leaves a 10 unit border of this colour on
    // every side.
    flat(w, panel, "Frame", {0, 0}, {1340, 640}, nk::Color::Bytes(250, 196, 64), 1);
    flat(w, panel, "Box", {0, 0}, {1320, 620}, nk::Color::Bytes(40, 22, 26), 2);
    text(w, panel, "Title", SaveFailureNotice::kTitle, {0, 220}, 64, nk::Color::Bytes(255, 120, 100), 3);
    nk::Label* why = text(w, panel, "lbWhy", "", {0, 20}, 34, nk::kWhite, 3);
    // The reason's length is not known beforehand, so it wraps at 1200 units, leaving 60 on either
    // side within the 1320 wide box.
    why->wrap = true;
    why->size = {1200, 0};
    nk::Object* ok = w.Create("btnOK", panel);
    ok->SetLocalPosition({0, -220});
    auto* okBack = ok->Add<nk::UiSprite>();
    okBack->picture = "white";
    okBack->size = {320, 100};
    okBack->color = nk::Color::Bytes(70, 150, 80);
    okBack->depth = 3;
    text(w, ok, "Caption", "OK", {0, 0}, 50, nk::kWhite, 4);
    auto* button = ok->Add<nk::Button>();
    nk::Handle<SaveFailureNotice> h(notice);
    button->onClick.Subscribe([h] {
        if (SaveFailureNotice* n = h.get()) n->Close();
    });
    notice->panel = panel;
    notice->lbWhy = why;
    // Hidden last, once the tree is complete, so that Show only has to switch it on.
    panel->SetActive(false);
    return notice;
}

}  // namespace nockout
