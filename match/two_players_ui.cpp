/*
 * Builds the duel's interface and carries traffic between it and the mode. BuildTwoPlayersScreens
 * creates the screens inactive under one canvas, gives them a handle to the mode and hands the
 * mode their handles in return. When a screen is activated, its OnEnable pulls the current world,
 * time or score from the mode; button presses and Escape travel the other way, as calls on the
 * mode. The pre-game and post-game screens also create two preview fighters when shown and destroy
 * them when hidden. Those fighters hang on anchors outside the screen's own object tree, so they
 * have to be placed again whenever the window turns.
 */
#include "match/two_players_ui.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "combat/stickman.h"
#include "combat/bow.h"
#include "combat/jewel.h"
#include "combat/aiming/player_controller.h"
#include "combat/combat_hooks.h"
#include "data/game_data.h"
#include "data/player_data.h"
#include "match/result_kit.h"
#include "match/scenes.h"
#include "match/screen_kit.h"
#include "match/two_players_mode.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_canvas.h"

namespace nockout {

namespace {

// A preview figure hangs 30 units below its anchor at 40 times its own size; its feet are at
// its origin and it stands this tall.
constexpr float kPreviewDrop = 30.0f;
// With the height below this makes a figure 40 * 4.9 = 196 units tall before its anchor is scaled.
// PlacePreviewAnchor passes that product on, so a change to either number changes the size the
// anchor works from.
constexpr float kPreviewScale = 40.0f;
constexpr float kPreviewFigureHeight = 4.9f;

// A handle whose object is already gone yields null and is skipped. Clearing the list afterwards
// makes a second call harmless, which OnEnable relies on when OnDisable has already run.
void destroy_previews(std::vector<nk::Handle<nk::Object>>& previews) {
    for (auto& p : previews)
        if (nk::Object* o = p.get()) o->Destroy();
    previews.clear();
}

}  // namespace

// Creates the fighter, its bow and its jewel from the mode's templates, with id 0 for each, and
// hangs the fighter on the anchor. Returns null when a template is missing or the fighter can't be
// made; the callers then store no preview and the screen opens without that figure.
Stickman* MakePreviewFigure(TwoPlayersMode& mode, nk::Transform& anchor, bool left) {
    const FighterTemplates& t = mode.previewTemplates;
    nk::World& w = mode.GetWorld();
    // The three templates are checked before anything is created, so a missing bow or jewel
    // template doesn't leave a bare fighter behind.
    if (!t.stickman || !t.bow || !t.jewel) return nullptr;
    Stickman* s = t.stickman(w, 0, left);
    if (!s) return nullptr;
    nk::Object& so = s->GetObject();
    so.SetParent(&anchor, false);
    s->teamID = left ? 0 : 1;
    Bow* b = t.bow(w, 0, &so);
    Jewel* j = t.jewel(w, 0, &so);
    s->EquipPlayer(b, j);
    so.SetLocalPosition({0, -kPreviewDrop});
    s->SetDummyMode();
    // Has to come before the scale is written: the sign it leaves in the x scale is read there to
    // decide between -40 and 40. Set afterwards, the mirroring would start from the wrong value.
    s->SetSide(left ? Player_Side::Left : Player_Side::Right);
    // Forty times the figure's own size, mirrored as SetSide left it (the battlefield's build
    // size does not carry over to the interface); the anchor sets the size on screen.
    so.SetLocalScale({(so.LocalScale().x < 0 ? -1.0f : 1.0f) * kPreviewScale, kPreviewScale});
    return s;
}

void PlacePreviewAnchor(nk::Transform& anchor, const nk::Object& screen, nk::Vec2 feetUi, float heightUi) {
    // A failed placement is only logged, so a screen still opens and works without a camera or
    // canvas to place its figures by.
    if (!screen::PlaceFigureAnchor(anchor, screen, feetUi, heightUi, kPreviewScale * kPreviewFigureHeight, kPreviewDrop))
        nk::log_warning("two players: no camera or interface canvas to place the preview figures on");
}

// --- Pre-game ---

namespace {

// The feet and the height of the left figure in the arrangement the screen shows (the screen laid
// out first, so its fit is the window's).
std::pair<nk::Vec2, float> figure_spot(nk::Object& screenRoot, nk::Vec2 wide, float wideHeight, nk::Vec2 tall,
                                       float tallHeight) {
    const nk::UiArrangement* lay = nk::ArrangementOf(screenRoot);
    // A screen without an arrangement has no upright layout, so the wide spot serves for it.
    if (!lay) return {wide, wideHeight};
    if (auto* fit = screenRoot.Get<nk::UiFit>()) fit->Apply();
    // Only the point goes through the arrangement's Where; the upright height is handed on as it
    // is.
    return lay->Tall() ? std::pair{lay->Where(wide, tall), tallHeight} : std::pair{wide, wideHeight};
}

// Gives one spot to both figures by negating x for the right one: feet at {-800, -330} on the left
// put the right figure at {800, -330}. An empty anchor is passed over.
void place_pair(nk::Object& screenRoot, nk::Transform* left, nk::Transform* right, std::pair<nk::Vec2, float> at) {
    if (left) PlacePreviewAnchor(*left, screenRoot, at.first, at.second);
    if (right) PlacePreviewAnchor(*right, screenRoot, {-at.first.x, at.first.y}, at.second);
}

}  // namespace

// Moves the anchors and leaves the figures alone; being children of the anchors, they follow. This
// lets it run both before the figures exist, from OnEnable, and while they are on show, when the
// window turns.
void TwoPlayersPregameUI::PlacePreviews() {
    place_pair(GetObject(), posLeft.get(), posRight.get(),
               figure_spot(GetObject(), figureFeet, figureHeight, figureFeetTall, figureHeightTall));
}

// Shows the world the mode currently holds, then rebuilds the figures from nothing. Without a mode
// there is neither a world nor templates to read, so the screen stays as it was built.
void TwoPlayersPregameUI::OnEnable() {
    TwoPlayersMode* mode = controller.get();
    if (!mode) return;
    SetWorld(mode->currentWorld);
    // Drops figures left from an earlier activation, so that being enabled twice without a disable
    // between doesn't stack two pairs on the same anchors.
    destroy_previews(previews_);
    PlacePreviews();
    if (nk::Transform* a = posLeft.get())
        if (Stickman* s = MakePreviewFigure(*mode, *a, true)) previews_.emplace_back(&s->GetObject());
    if (nk::Transform* a = posRight.get())
        if (Stickman* s = MakePreviewFigure(*mode, *a, false)) previews_.emplace_back(&s->GetObject());
}

// The anchors are created without a parent, so hiding the screen would not take the figures with
// it; they have to be destroyed here.
void TwoPlayersPregameUI::OnDisable() { destroy_previews(previews_); }

// The one place where a world choice takes effect: it corrects the id, then updates the name, the
// mode and the card together. OnEnable and both arrows come through here, so the card and the
// mode's currentWorld stay in step.
void TwoPlayersPregameUI::SetWorld(int id) {
    TwoPlayersMode* mode = controller.get();
    if (!mode) return;
    const int n = static_cast<int>(backgrounds.size());
    // With three backgrounds, ids -1 and 3 both become 0. With none there is no range to check
    // against, so the id is kept as given and the card is left alone further down.
    if (n > 0 && (id < 0 || id >= n)) id = 0;
    // The fallback name counts from one, so id 0 reads "World 1"; it stays if the game data is
    // absent or doesn't know the world.
    std::string name = "World " + std::to_string(id + 1);
    if (GameData* gd = GameData::instance)
        if (const World* world = gd->GetWorld(id)) name = world->name;
    if (nk::Label* l = lbWorldName.get()) l->text = name;
    // Stored after the correction, because NextWorld and PrevWorld count on from this value.
    mode->currentWorld = id;
    if (nk::UiSprite* bg = bgImage.get(); bg && n > 0) {
        bg->picture = backgrounds[static_cast<size_t>(id)];
        // A painted world's card is its sky with its far and near layers over it.
        const std::string& pic = bg->picture;
        // The length test asks for at least one character before the suffix. A picture
        // "forest_sky" gives the stem "forest" and the layers "forest_far", "forest_mid" and
        // "forest_ground"; a picture without the suffix is a complete card by itself.
        const bool layered = pic.size() > 4 && pic.compare(pic.size() - 4, 4, "_sky") == 0;
        const std::string stem = layered ? pic.substr(0, pic.size() - 4) : std::string();
        for (const char* layer : {"far", "mid", "ground"}) {
            // Layers are found by object name, so these three words must match the names given in
            // BuildTwoPlayersScreens; a mismatch is skipped silently.
            nk::Object* o = bg->GetObject().Find(layer);
            if (!o) continue;
            // Switches the layers off as well as on; otherwise those of a painted world would stay
            // on top of the next plain card.
            o->SetActive(layered);
            if (layered) o->Get<nk::UiSprite>()->picture = stem + "_" + layer;
        }
    }
}

// An index outside the table, or a missing mode, leaves the former choice untouched. A valid one
// updates the remembered index, the mode's level and the button colours together.
void TwoPlayersPregameUI::SetComputerLevel(int index) {
    TwoPlayersMode* mode = controller.get();
    constexpr int n = static_cast<int>(std::size(TwoPlayersMode::kComputerLevels));
    if (!mode || index < 0 || index >= n) return;
    levelIndex_ = index;
    // The mode receives the level from the table and not the index: index 1 stores 80.
    mode->computerLevel = TwoPlayersMode::kComputerLevels[index].level;
    for (size_t i = 0; i < computerLevelButtons.size(); ++i)
        if (nk::Button* b = computerLevelButtons[i].get())
            if (auto* s = b->GetObject().Get<nk::UiSprite>())
                s->picture = static_cast<int>(i) == index ? "ui_btn_green" : "ui_btn_normal";
}

// Steps forward and wraps: with three backgrounds, world 2 becomes 3 and then 0. Without
// backgrounds there is nothing to step through and the choice stays.
void TwoPlayersPregameUI::NextWorld() {
    TwoPlayersMode* mode = controller.get();
    const int n = static_cast<int>(backgrounds.size());
    if (!mode || n == 0) return;
    int id = mode->currentWorld + 1;
    if (id > n - 1) id = 0;
    SetWorld(id);
}

void TwoPlayersPregameUI::PrevWorld() {
    TwoPlayersMode* mode = controller.get();
    const int n = static_cast<int>(backgrounds.size());
    if (!mode || n == 0) return;
    int id = mode->currentWorld - 1;
    // The wrap has to happen before SetWorld, which turns an id below zero into 0: with three
    // backgrounds, going back from world 0 would otherwise stay on 0 instead of reaching 2.
    if (id < 0) id = n - 1;
    SetWorld(id);
}

void TwoPlayersPregameUI::StartGame() {
    if (TwoPlayersMode* mode = controller.get()) mode->StartGame();
}

void TwoPlayersPregameUI::BackToMenu() {
    if (TwoPlayersMode* mode = controller.get()) mode->BackToMenu();
}

// --- In-match ---

namespace {
// Clamps the share to 0..1 and gives the bar both the value and the fill width it stands for. Half
// health on the 286 wide bar fills 143; a share of 1.3 fills 286 and a negative one nothing.
void set_bar(const nk::Handle<nk::Bar>& bar, float amount, float width) {
    if (nk::Bar* b = bar.get()) {
        const float v = nk::Clamp01(amount);
        b->SetValue(v);
        b->SetFillWidth(v * width);
    }
}
}  // namespace

void TwoPlayersIngameUI::ShowPlayerHealthLeft(float amount) { set_bar(playerHealthLeft, amount, kHealthWidth); }
void TwoPlayersIngameUI::ShowPlayerManaLeft(float amount) { set_bar(playerManaLeft, amount, kManaWidth); }
void TwoPlayersIngameUI::ShowPlayerHealthRight(float amount) { set_bar(playerHealthRight, amount, kHealthWidth); }
void TwoPlayersIngameUI::ShowPlayerManaRight(float amount) { set_bar(playerManaRight, amount, kManaWidth); }

void TwoPlayersIngameUI::ShowTime(int timeLeft) {
    if (nk::Label* l = timeText.get()) l->text = "00:" + std::to_string(timeLeft);
}

void TwoPlayersIngameUI::OnEnable() {
    TwoPlayersMode* mode = twoplayers.get();
    if (!mode) return;
    ShowTime(mode->playTime);
    // The hints of a first duel, one per person; the computer needs none.
    const bool first = nk::store().GetInt(kAimHintDoneKey, 0) == 0;
    // A side's hint needs both a first duel and a person on that side. The setting reads as 0
    // until UpdateHints has stored a 1.
    if (nk::Object* h = hintLeft.get()) h->SetActive(first && !mode->computerLeft);
    if (nk::Object* h = hintRight.get()) h->SetActive(first && !mode->computerRight);
}

// Hides a side's hint once its controller has requested a shot, and remembers the hints as done
// when the last one goes. If the left player shoots first, the right hint still counts as shown
// and nothing is saved; when the right player shoots too, the key is written.
void TwoPlayersIngameUI::UpdateHints() {
    TwoPlayersMode* mode = twoplayers.get();
    if (!mode) return;
    bool any = false, shown = false;
    for (auto [hint, controller] : {std::pair{hintLeft.get(), mode->controllerLeft.get()},
                                    std::pair{hintRight.get(), mode->controllerRight.get()}}) {
        // Skips a computer's side and hints already dismissed. On the frames after the last hint
        // has gone, "any" therefore stays false and the setting isn't written again.
        if (!hint || !hint->ActiveSelf()) continue;
        any = true;
        if (controller && controller->shotsRequested > 0) hint->SetActive(false);
        else shown = true;
    }
    // Every person has shot once: later duels start without the hints.
    if (any && !shown) nk::store().SetInt(kAimHintDoneKey, 1);
}

void TwoPlayersIngameUI::Update() {
    // Runs ahead of the early return below, which leaves the function on frames without an Escape
    // press.
    UpdateHints();
    // Escape (or the phone's back key) pauses, as the pause button does, and resumes again.
    if (!GetWorld().GetInput().KeyDown(nk::Key::Escape)) return;
    TwoPlayersMode* mode = twoplayers.get();
    // Whatever the state, a press that isn't a resume goes to PauseGame, whose own check ignores
    // it unless the duel is running.
    if (mode && mode->GameState() == Gameplay_State::Pause) mode->ResumeGame();
    else PauseGame();
}

// Acts in the Ingame state alone, so the pause button and Escape can call it without checking the
// state first.
void TwoPlayersIngameUI::PauseGame() {
    TwoPlayersMode* mode = twoplayers.get();
    if (!mode || mode->GameState() != Gameplay_State::Ingame) return;
    // The button plays its own click (the toolkit's click sound follows the sound setting).
    mode->PauseGame();
}

// --- Pause ---

void TwoPlayersPauseUI::Resume() {
    if (TwoPlayersMode* mode = twoplayers.get()) mode->ResumeGame();
}

void TwoPlayersPauseUI::ToMenu() {
    if (TwoPlayersMode* mode = twoplayers.get()) mode->BackToMenu();
}

// --- Post-game ---

void TwoPlayersPostGameUI::OnEnable() {
    // The counts and the winner are copied into the labels here and not refreshed afterwards, so
    // the mode must have settled them before it activates this screen.
    TwoPlayersMode* mode = twoplayers.get();
    if (!mode) return;
    destroy_previews(previews_);
    PlacePreviews();
    if (nk::Transform* a = posLeft.get())
        if (Stickman* s = MakePreviewFigure(*mode, *a, true)) previews_.emplace_back(&s->GetObject());
    if (nk::Transform* a = posRight.get())
        if (Stickman* s = MakePreviewFigure(*mode, *a, false)) previews_.emplace_back(&s->GetObject());
    auto set = [](const nk::Handle<nk::Label>& l, std::string text) {
        if (nk::Label* x = l.get()) x->text = std::move(text);
    };
    set(lbKillLeft, "Kills: " + std::to_string(mode->leftKill));
    set(lbHeadShotLeft, "Headshots: " + std::to_string(mode->leftHeadshot));
    set(lbKillRight, "Kills: " + std::to_string(mode->rightKill));
    set(lbHeadShotRight, "Headshots: " + std::to_string(mode->rightHeadshot));
    set(lbResult, TwoPlayersMode::ResultText(mode->winSide, mode->VersusComputer()));
}

void TwoPlayersPostGameUI::PlacePreviews() {
    place_pair(GetObject(), posLeft.get(), posRight.get(),
               figure_spot(GetObject(), figureFeet, figureHeight, figureFeetTall, figureHeightTall));
}

void TwoPlayersPostGameUI::OnDisable() { destroy_previews(previews_); }

void TwoPlayersPostGameUI::BackToMenu() {
    if (TwoPlayersMode* mode = twoplayers.get()) mode->BackToMenu();
}

void TwoPlayersPostGameUI::Share() {
    if (TwoPlayersMode* mode = twoplayers.get()) mode->Share();
}

// The green button lands here whether its caption reads REPLAY or REMATCH; the screen itself
// doesn't tell the two apart.
void TwoPlayersPostGameUI::Replay() {
    if (TwoPlayersMode* mode = twoplayers.get()) mode->Replay();
}

// --- Building ---

namespace {

// Gold marks titles, the clock and the result; blue belongs to the left side and red to the right
// on the screens that name the sides.
const nk::Color kGold = nk::Color::Bytes(255, 214, 90);
const nk::Color kBlue = nk::Color::Bytes(120, 170, 255);
const nk::Color kRed = nk::Color::Bytes(255, 120, 110);

// An anchor of a preview figure; the screen places it when it is shown.
nk::Transform* preview_anchor(nk::World& w, const char* name) { return w.Create(name); }

// Creates a screen's object under the canvas with its behaviour and leaves it inactive. The caller
// sets the handle to the mode afterwards; should OnEnable run before that, it finds the handle
// empty and returns.
template <class T>
T* screen_root(nk::World& w, nk::Object* canvas, const char* name) {
    nk::Object* o = w.Create(name, canvas);
    nk::FitToWindow(*o);
    T* t = o->Add<T>();
    o->SetActive(false);
    return t;
}

}  // namespace

// The mode has to be configured before this call. The backgrounds, the names of the right side,
// the level buttons and the REPLAY or REMATCH caption are read from it once, here; a later change
// to who plays or to onRematch would not alter the finished screens.
void BuildTwoPlayersScreens(nk::World& w, TwoPlayersMode& mode) {
    nk::Object* canvasObj = w.Create("Canvas");
    canvasObj->Add<nk::UiCanvas>();

    // Pre-game: the world card between the two figures, the arrows, start and back.
    auto* pre = screen_root<TwoPlayersPregameUI>(w, canvasObj, "TwoPlayersPregameUI");
    {
        nk::Object* root = &pre->GetObject();
        pre->controller = &mode;
        pre->backgrounds = mode.worldSprs;
        // The card between the two figures on a wide window; on an upright one the card on top,
        // the figures under it either side of START.
        nk::UiArrangement* lay = screen::Arrange(*root);
        // Under the currency counters the menu leaves shown at the top.
        nk::Label* title = screen::Label(w, root, "TWO PLAYERS", {0, 350}, 70, kGold);
        // Elements are created at their wide position and Place adds the upright one: the title
        // stands at y 350 on a wide window and at 480 on an upright one.
        lay->Place(&title->GetObject(), {0, 480});
        nk::UiSprite* card = screen::Picture(w, root, "ui_panel", {0, 60}, {820, 462});
        lay->Place(&card->GetObject(), {0, 190});
        // A first picture until OnEnable calls SetWorld, or plain white when the mode has no
        // backgrounds.
        card->picture = pre->backgrounds.empty() ? "white" : pre->backgrounds[0];
        pre->bgImage = card;
        // The layers of a painted world, bottom-aligned on the card.
        struct LayerSpot { const char* name; float y, h; };
        // The card is 462 tall, so its lower edge lies 231 below its centre. The ground layer ends
        // there too: -196 - 35 = -231. The others end higher, at -195 and -165, where the layer
        // listed after them covers their lower edge.
        for (const LayerSpot l : {LayerSpot{"far", -70, 190}, LayerSpot{"mid", -110, 170}, LayerSpot{"ground", -196, 70}}) {
            nk::UiSprite* s = screen::Picture(w, &card->GetObject(), "white", {0, l.y}, {820, l.h});
            // This is the name SetWorld searches for when it shows or hides the layers.
            s->GetObject().name = l.name;
            s->depth = card->depth + 1;
            s->GetObject().SetActive(false);
        }

        pre->lbWorldName = screen::Label(w, root, "", {0, -225}, 54);
        lay->Place(&pre->lbWorldName->GetObject(), {0, -85});
        // The button callbacks hold this handle instead of a raw pointer, so a click that arrives
        // after the screen is gone does nothing.
        nk::Handle<TwoPlayersPregameUI> h(pre);
        nk::Button* prev = screen::Button(w, root, "ui_btn_arrow", "", {-520, 60}, {110, 130}, [h] { if (h) h->PrevWorld(); });
        // The same arrow picture serves both directions; this one is mirrored to point back.
        prev->GetObject().Get<nk::UiSprite>()->flipX = true;
        prev->GetObject().name = "PrevWorld";
        lay->Place(&prev->GetObject(), {-478, 190});
        nk::Button* next = screen::Button(w, root, "ui_btn_arrow", "", {520, 60}, {110, 130}, [h] { if (h) h->NextWorld(); });
        next->GetObject().name = "NextWorld";
        lay->Place(&next->GetObject(), {478, 190});
        const kit::StartMenu sm =
            kit::StartAndMenu(w, root, {0, -370}, {380, 120}, [h] { if (h) h->StartGame(); }, [h] { if (h) h->BackToMenu(); });
        sm.start->GetObject().name = "START";  // the duel's screens name their buttons by caption
        sm.menu->GetObject().name = "MENU";
        lay->Place(&sm.start->GetObject(), {0, -330});
        // Two people on two devices: the online duel's lobby opens over this screen.
        if (!mode.VersusComputer() && OnlineEntryOf(w).open) {
            // The click looks the entry up again instead of keeping a copy, so it uses whatever is
            // set at that moment and does nothing if it has been emptied since.
            nk::World* world = &w;
            nk::Button* online = screen::Button(w, root, "ui_btn_blue", "ONLINE", {420, -370}, {280, 110}, [world] {
                if (auto& open = OnlineEntryOf(*world).open) open(*world);
            });
            online->GetObject().name = "ONLINE";
            lay->Place(&online->GetObject(), {0, -450});
        }
        nk::Label* left = screen::Label(w, root, "PLAYER 1", {-770, -385}, 44, kBlue);
        nk::Label* right = screen::Label(w, root, mode.RightName(), {770, -385}, 44, kRed);
        // Upright, the names stand over the figures: feet at -530 and a height of 300 put the
        // heads at -230, which leaves 60 up to -170. On a wide window they stand under the feet
        // instead.
        lay->Place(&left->GetObject(), {pre->figureFeetTall.x, -170});
        lay->Place(&right->GetObject(), {-pre->figureFeetTall.x, -170});
        if (mode.VersusComputer()) {
            // The computer's level, under the start button (upright, a column between the figures).
            constexpr int n = static_cast<int>(std::size(TwoPlayersMode::kComputerLevels));
            for (int i = 0; i < n; ++i) {
                // Gives x -230, 0 and 230; buttons 210 wide leave a gap of 20 between them.
                const float x = -230.0f + 230.0f * static_cast<float>(i);
                nk::Button* b = screen::Button(w, root, "ui_btn_normal", TwoPlayersMode::kComputerLevels[i].name,
                                               {x, -485}, {210, 72}, [h, i] { if (h) h->SetComputerLevel(i); });
                // Upright, the buttons stack at y -420, -500 and -580, 8 apart at their height of
                // 72.
                lay->Place(&b->GetObject(), {0, -420 - 80.0f * static_cast<float>(i)});
                pre->computerLevelButtons.emplace_back(b);
            }
            // Comes after the loop, so the chosen button exists and turns green, and after the
            // controller was set, without which the call would return at once. It also replaces
            // the mode's initial level of 400 with 80, so the level and the green button agree.
            pre->SetComputerLevel(TwoPlayersMode::kDefaultComputerLevel);
        }
        pre->posLeft = preview_anchor(w, "PregamePosLeft");
        pre->posRight = preview_anchor(w, "PregamePosRight");
        // A hidden screen is left out, as it has no figures on show and its OnEnable places the
        // anchors when it opens.
        lay->OnTurn([h](bool) {
            if (TwoPlayersPregameUI* ui = h.get(); ui && ui->GetObject().ActiveInHierarchy()) ui->PlacePreviews();
        });
    }

    // In-match: each side's health and mana at its top corner, the clock and pause in the middle.
    auto* in = screen_root<TwoPlayersIngameUI>(w, canvasObj, "TwoPlayersIngameUI");
    {
        nk::Object* root = &in->GetObject();
        in->twoplayers = &mode;
        // Upright the advert banner runs the whole top edge: the corners stand under it.
        nk::UiArrangement* lay = screen::Arrange(*root, {1080, 1080});
        nk::Object* tl = screen::Anchored(w, root, "TopLeft", {-1, 1}, {60, -60});
        lay->Place(tl, {60, -120});
        screen::Label(w, tl, "P1", {20, 0}, 40, kBlue);
        in->playerHealthLeft = screen::Bar(w, tl, {70, 18}, {TwoPlayersIngameUI::kHealthWidth, 30}, "ui_bar_fill_red");
        in->playerManaLeft = screen::Bar(w, tl, {70, -22}, {TwoPlayersIngameUI::kManaWidth, 30}, "ui_bar_fill_blue");
        nk::Object* tr = screen::Anchored(w, root, "TopRight", {1, 1}, {-60, -60});
        lay->Place(tr, {-60, -120});
        screen::Label(w, tr, mode.VersusComputer() ? "CPU" : "P2", {-20, 0}, 40, kRed);
        // A bar's x is its left end, so its width is subtracted to mirror the left side: -70 - 286
        // = -356 makes it run from -356 to -70, against 70 to 356 on the left. The mana bar below
        // starts at -307 and ends at -70 as well.
        in->playerHealthRight = screen::Bar(w, tr, {-70 - TwoPlayersIngameUI::kHealthWidth, 18},
                                            {TwoPlayersIngameUI::kHealthWidth, 30}, "ui_bar_fill_red");
        in->playerManaRight = screen::Bar(w, tr, {-70 - TwoPlayersIngameUI::kManaWidth, -22},
                                          {TwoPlayersIngameUI::kManaWidth, 30}, "ui_bar_fill_blue");
        // The clock sits under the advert banner of the top centre, as the level title of a solo match.
        nk::Object* top = screen::Anchored(w, root, "Top", {0, 1}, {0, -100});
        // The text ShowTime would give for a full 60 seconds; OnEnable writes the mode's real time
        // over it.
        in->timeText = screen::Label(w, top, "00:60", {0, 0}, 60, kGold);
        nk::Handle<TwoPlayersIngameUI> h(in);
        screen::Button(w, top, "ui_btn_pause", "", {0, -95}, {90, 90}, [h] { if (h) h->PauseGame(); })
            ->GetObject().name = "Pause";
        // How to aim, low on each person's half (the one person against the computer drags
        // anywhere, and its fighter stands on the left).
        for (bool left : {true, false}) {
            nk::Object* hint = w.Create(left ? "AimHintLeft" : "AimHintRight", root);
            hint->SetLocalPosition({left ? -480.0f : 480.0f, -300});
            lay->Place(hint, {left ? -270.0f : 270.0f, -300});
            nk::Label* a = screen::Label(w, hint, "Pull back to aim", {0, 28}, 50);
            nk::Label* b = screen::Label(w, hint, "let go to shoot", {0, -28}, 40);
            for (nk::Label* l : {a, b}) {
                l->outline = true;
                l->outlineWidth = 5;
            }
            nk::Tween* pulse = nk::TweenScale(*hint, {1, 1}, {1.08f, 1.08f}, 0.7f, nk::TweenStyle::PingPong);
            pulse->curve = nk::TweenCurve::EaseInOut;
            // Stays hidden until OnEnable has looked at the setting and at who plays this side.
            hint->SetActive(false);
            (left ? in->hintLeft : in->hintRight) = hint;
        }
    }

    // Pause: a dimmed screen over the match with resume and menu.
    auto* pause = screen_root<TwoPlayersPauseUI>(w, canvasObj, "TwoPlayersPauseUI");
    {
        nk::Object* root = &pause->GetObject();
        // Replaces the default fit from screen_root with one for this small group. The title and
        // the 400 wide buttons, the lower of which ends at -150 - 60 = -210, lie within 260 to
        // either side and 310 up or down; keep the size in step if they grow.
        nk::FitToWindow(*root, {520, 620});
        pause->twoplayers = &mode;
        // Far larger than the group it belongs to, so the dimming reaches past the window's edges
        // however the screen is scaled.
        nk::UiSprite* dim = screen::Picture(w, root, "white", {0, 0}, {12000, 12000});
        dim->color = nk::Color{0, 0, 0, 0.55f};
        // Keeps clicks from reaching the controls of the match underneath while the pause screen
        // is up.
        dim->blocksPointer = true;
        dim->depth = 50;
        nk::Label* title = screen::Label(w, root, "PAUSED", {0, 200}, 90, kGold);
        title->depth = 51;
        nk::Handle<TwoPlayersPauseUI> h(pause);
        nk::Button* resume = screen::Button(w, root, "ui_btn_green", "RESUME", {0, 10}, {400, 120}, [h] { if (h) h->Resume(); });
        nk::Button* menu = screen::Button(w, root, "ui_btn_normal", "MENU", {0, -150}, {400, 120}, [h] { if (h) h->ToMenu(); });
        for (nk::Button* b : {resume, menu}) {
            // Adds to the depths instead of setting them, so a caption keeps its place over its
            // button's picture while both rise above the dimming at 50 and the title at 51.
            for (nk::Widget* wd : b->GetObject().GetAllInChildren<nk::Widget>()) wd->depth += 52;
        }
    }

    // Post-game: the result between the two figures and their counts, then the follow-ups.
    auto* post = screen_root<TwoPlayersPostGameUI>(w, canvasObj, "TwoPlayersPostGameUI");
    {
        nk::Object* root = &post->GetObject();
        post->twoplayers = &mode;
        // Upright: the counts over the figures, the buttons closer together under them.
        nk::UiArrangement* lay = screen::Arrange(*root);
        post->lbResult = screen::Label(w, root, "", {0, 330}, 110, kGold);
        post->lbKillLeft = screen::Label(w, root, "", {-440, 110}, 56, kBlue);
        post->lbHeadShotLeft = screen::Label(w, root, "", {-440, 30}, 44);
        post->lbKillRight = screen::Label(w, root, "", {440, 110}, 56, kRed);
        post->lbHeadShotRight = screen::Label(w, root, "", {440, 30}, 44);
        // The upright figures stand 270 to either side, and the counts take the same x. With feet
        // at -380 and a height of 480 the heads reach 100, below the headshots at 230 and the
        // kills at 300.
        const float side = -post->figureFeetTall.x;
        lay->Place(&post->lbResult->GetObject(), {0, 455});
        lay->Place(&post->lbKillLeft->GetObject(), {-side, 300});
        lay->Place(&post->lbHeadShotLeft->GetObject(), {-side, 230});
        lay->Place(&post->lbKillRight->GetObject(), {side, 300});
        lay->Place(&post->lbHeadShotRight->GetObject(), {side, 230});
        nk::Handle<TwoPlayersPostGameUI> h(post);
        nk::Object* row = kit::Row(w, root, {0, -380});
        row->Get<kit::ButtonRow>()->gap = 120;
        lay->Place(row, {0, -530});
        lay->OnTurn([h, r = nk::Handle<nk::Object>(row)](bool upright) {
            if (nk::Object* o = r.get())
                if (auto* b = o->Get<kit::ButtonRow>()) {
                    // Three buttons of 300 with two gaps take 900 + 240 = 1140 on a wide window
                    // and 900 + 80 = 980 upright. Arrange follows so that the row is laid out with
                    // the new gap.
                    b->gap = upright ? 40 : 120;
                    b->Arrange();
                }
            if (TwoPlayersPostGameUI* ui = h.get(); ui && ui->GetObject().ActiveInHierarchy()) ui->PlacePreviews();
        });
        kit::RowButton(w, row, "ui_btn_normal", "MENU", 300, [h] { if (h) h->BackToMenu(); });
        kit::RowButton(w, row, "ui_btn_normal", "SHARE", 300, [h] { if (h) h->Share(); });
        // Online, the same two players meet again in their room.
        kit::RowButton(w, row, "ui_btn_green", mode.Online() ? "REMATCH" : "REPLAY", 300, [h] { if (h) h->Replay(); });
        post->posLeft = preview_anchor(w, "PostgamePosLeft");
        post->posRight = preview_anchor(w, "PostgamePosRight");
    }

    // Completes the link in the other direction: the screens already point to the mode, and from
    // here on the mode can show, hide and update them.
    mode.pregame = pre;
    mode.ingame = in;
    mode.pausegame = pause;
    mode.postgame = post;
}

}  // namespace nockout
