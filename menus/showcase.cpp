/*
 * Builds scenes for looking at the game's art, effects, sounds and widgets outside a match.
 * RegisterShowcaseScene ties scene names to builders; each builder first makes sure the art is
 * registered, then creates a camera and fills the scene, and the overview and the sprite browser
 * have a button leading to each other. Small behaviours keep effects, bars and backdrops up to
 * date while a scene runs. Click and paging callbacks that touch scene objects hold handles and
 * check them, because they run long after the builder has returned.
 */
#include "menus/showcase.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "combat/art/particle_templates.h"
#include "data/game_data.h"
#include "data/item_catalogue.h"
#include "data/sound/sound_bank.h"
#include "match/art/backdrop_art.h"
#include "menus/art/game_art.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/ui/button.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/widget.h"

namespace nockout {

namespace {

constexpr float kCameraSize = 32.0f;  // the battlefield's view: effects show at fight size
constexpr int kWorlds = 6;
// The browser's cells are 168 by 162, so 11 by 6 of them take 1848 by 972 of its 1920 by 990 view.
constexpr int kTilesPerPage = 66;     // 11 columns by 6 rows

// Captions by clip index. The array has kEffectClipCount places: more names than that do not
// compile, and fewer leave null pointers that the button captions would read.
const char* const kClipNames[kEffectClipCount] = {"click",        "shot",   "phase out", "phase in", "win",
                                                  "presentation", "shield", "lose",      "restore",  "draw",
                                                  "head hit",     "body hit", "ground hit", "death"};

void EnsureArt() {
    // Each builder calls this, so one known picture stands for the whole set and keeps it from
    // being registered again on the next scene.
    if (nk::atlas().Registered("ui_btn_green")) return;
    try {
        ItemCatalogue items = ItemCatalogue::Load((GameData::DefaultContentDir() / "items.json").string());
        RegisterGameArt(&items, kWorlds);
    } catch (const std::exception& e) {
        nk::log_warning(std::string("showcase: no item catalogue, painting the default ids: ") + e.what());
        RegisterGameArt(nullptr, kWorlds);
    }
}

nk::Object* MakeCamera(nk::World& w) {
    nk::Object* cam = w.Create("Main Camera");
    auto* c = cam->Add<nk::Camera>();
    c->size = kCameraSize;
    c->background = nk::Color::Bytes(24, 20, 36);
    return cam;
}

nk::Object* MakeCanvas(nk::World& w) {
    nk::Object* o = w.Create("Canvas");
    o->Add<nk::UiCanvas>();
    return o;
}

nk::UiSprite* Picture(nk::World& w, nk::Object* parent, const std::string& pic, nk::Vec2 at, nk::Vec2 size,
                      nk::DrawMode mode = nk::DrawMode::Simple) {
    nk::Object* o = w.Create(pic, parent);
    o->SetLocalPosition(at);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = pic;
    s->size = size;
    s->drawMode = mode;
    s->sliceBorder = mode == nk::DrawMode::Sliced ? 0.18f : 0.5f;
    return s;
}

nk::Label* Text(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 at, float size,
                nk::TextAlign align = nk::TextAlign::Center) {
    nk::Object* o = w.Create("Label", parent);
    o->SetLocalPosition(at);
    auto* l = o->Add<nk::Label>();
    l->text = text;
    l->fontSize = size;
    l->align = align;
    // The pivot follows the alignment, so the given position is the text's left end, middle or
    // right end, at half its height.
    l->pivot = {align == nk::TextAlign::Left ? 0.0f : align == nk::TextAlign::Right ? 1.0f : 0.5f, 0.5f};
    l->outline = true;
    // The outline grows with the text, about 3.4 at size 48, and stays at 2 for sizes up to 28.
    l->outlineWidth = std::max(2.0f, size / 14);
    return l;
}

nk::Button* MakeButton(nk::World& w, nk::Object* parent, const std::string& pic, const std::string& text, nk::Vec2 at,
                       nk::Vec2 size, std::function<void()> onClick) {
    nk::UiSprite* s = Picture(w, parent, pic, at, size, nk::DrawMode::Sliced);
    s->sliceBorder = 0.45f;
    auto* b = s->GetObject().Add<nk::Button>();
    // An empty callback is allowed: the overview has buttons that are only there to be looked at.
    if (onClick) b->onClick += std::move(onClick);
    if (!text.empty()) {
        // A button 92 high would give 36.8 and is capped at 34; one 80 high gives 32. The
        // shrinking below ends once the size is down to 14 or less, even if the caption is still
        // wider than 86 percent of the button.
        nk::Label* l = Text(w, &s->GetObject(), text, {0, 4}, std::min(34.0f, size.y * 0.4f));
        // Shrink a long caption until it fits inside the button.
        while (l->fontSize > 14 && l->PrintedSize().x > size.x * 0.86f) l->fontSize -= 2;
    }
    return b;
}

// Effects that end are played again, so every effect keeps showing.
class ReplayEffects : public nk::Behaviour {
public:
    float rest = 0.3f;  // seconds between the end of an effect and its next showing
    bool spread = true;  // lay the effects out in a row across the view
    void Update() override {
        // Spread across whatever width the window shows.
        if (auto* cam = nk::Camera::Main(GetWorld()); cam && spread) {
            // 94 percent of the view's width, which leaves 3 percent free at either side.
            float width = cam->HalfSize().x * 2 * 0.94f;
            auto& ch = GetObject().Children();
            const int n = static_cast<int>(ch.size());
            for (int i = 0; i < n; ++i) {
                nk::Vec2 p = ch[i]->LocalPosition();
                // Each child gets the middle of its own equal share: a width of 100 and four
                // children give -37.5, -12.5, 12.5 and 37.5. The height is kept, so only the row's
                // x follows the window.
                ch[i]->SetLocalPosition({-width / 2 + width * (i + 0.5f) / n, p.y});
            }
        }
        float dt = GetWorld().Time().deltaTime;
        for (auto* ps : GetObject().GetAllInChildren<nk::ParticleSystem>()) {
            float& idle = idle_[ps];
            // Idle time adds up only while no particle system activity is left, so an effect that
            // never ends is not restarted.
            idle = ps->IsAlive() ? 0 : idle + dt;
            // The timer is not reset here; it returns to 0 on the first frame that finds the
            // system alive again.
            if (idle > rest) ps->Play();
        }
    }

private:
    std::map<const nk::ParticleSystem*, float> idle_;
};

// Widens a backdrop on screens wider than 16:9, as the battle's backdrop does.
class CoverScreen : public nk::Behaviour {
public:
    void LateUpdate() override {
        nk::Vec2 sz = GetWorld().GetInput().screenSize;
        // A 2560 by 1080 screen gives 2.37 / 1.78, so k is about 1.33. Both axes take the same
        // factor, so the picture is enlarged and not stretched.
        float k = sz.y > 0 ? std::max(1.0f, (sz.x / sz.y) / (16.0f / 9.0f)) : 1.0f;
        GetObject().SetLocalScale({k, k});
    }
};

// A bar that fills and empties, to show it keeps its round ends at every width.
class BreathingBar : public nk::Behaviour {
public:
    // Held by its base type, so Update casts it back and does nothing when the bar is gone or is
    // something else.
    nk::Handle<nk::Component> bar;
    float speed = 0.6f, phase = 0;
    void Update() override {
        // Unscaled time keeps the bar moving while the time scale is 0.
        t_ += GetWorld().Time().unscaledDeltaTime;
        // Swings between 0 and 1 around the middle; at the default speed of 0.6 one full round
        // takes about 10.5 seconds.
        if (auto* b = dynamic_cast<nk::Bar*>(bar.get())) b->SetValue(0.5f + 0.5f * std::sin(t_ * speed + phase));
    }

private:
    float t_ = 0;
};

// A row of the fifteen combat effects along the bottom of the view, each named.
void BuildEffectStrip(nk::World& w, float y) {
    nk::Object* strip = w.Create("Effects");
    strip->Add<ReplayEffects>();
    const auto& names = ParticleTemplateNames();
    const int n = static_cast<int>(names.size());
    // A 16:9 view 64 high is about 113.8 wide, and 94 percent of that is about 107. The places
    // worked out here hold until ReplayEffects first updates with a main camera, which then
    // spreads the row by the real width.
    const float width = kCameraSize * 2 * 16.0f / 9.0f * 0.94f;
    for (int i = 0; i < n; ++i) {
        float x = -width / 2 + width * (i + 0.5f) / n;
        nk::Object* o = w.Create(names[i], strip);
        o->SetLocalPosition({x, y});
        auto* ps = o->Add<nk::ParticleSystem>();
        // A name without a template leaves the system with its default config.
        if (const nk::ParticleConfig* c = ParticleTemplate(names[i])) ps->config = *c;
        ps->sortingLayer = "Upper";
        ps->Play();
        nk::Object* label = w.Create("Name", o);
        // Every second name hangs 2.5 units lower, so long neighbouring names have room beside
        // each other.
        label->SetLocalPosition({0, i % 2 ? -11.0f : -8.5f});
        auto* t = label->Add<nk::TextMesh>();
        t->text = names[i];
        t->height = 1.3f;
        t->sortingLayer = "UpOfUp";
    }
}

void BuildOverview(nk::World& w) {
    EnsureArt();
    MakeCamera(w);
    BuildWorldBackdrop(w, 0, nullptr, kCameraSize * 2)->Add<CoverScreen>();
    BuildEffectStrip(w, -20.0f);
    // A static of the button class, so it stays in force for buttons of scenes loaded later; a
    // button that must not click is made silent.
    nk::Button::defaultClickSound = EffectClip(0);

    nk::Object* canvas = MakeCanvas(w);

    // Header: title with markup, currencies.
    nk::Object* header = w.Create("Header", canvas);
    // The anchor ties the header to the top middle of the screen and the offset brings it 60 down
    // from the edge, so it keeps its place when the window changes shape.
    header->Add<nk::UiAnchor>()->side = {0, 1};
    header->Get<nk::UiAnchor>()->offset = {0, -60};
    Text(w, header, "Nockout [FFD23CFF]showcase[-]", {0, 0}, nk::TextSize(nk::TextRole::Heading));
    nk::Object* money = w.Create("Money", canvas);
    money->Add<nk::UiAnchor>()->side = {1, 1};
    money->Get<nk::UiAnchor>()->offset = {-330, -60};
    Picture(w, money, "ui_mainmenu_header_bar", {-60, 0}, {300, 76}, nk::DrawMode::Sliced)->sliceBorder = 0.5f;
    Picture(w, money, "ui_mainmenu_header_icon_gold", {-190, 0}, {72, 72});
    Text(w, money, "12,480", {-40, 0}, 36);
    Picture(w, money, "ui_mainmenu_header_bar", {230, 0}, {260, 76}, nk::DrawMode::Sliced)->sliceBorder = 0.5f;
    Picture(w, money, "ui_mainmenu_header_icon_diamond", {120, 0}, {72, 72});
    Text(w, money, "365", {250, 0}, 36);

    // Left: a panel of widgets.
    nk::Object* left = w.Create("Widgets", canvas);
    left->SetLocalPosition({-480, 170});
    nk::UiSprite* panel = Picture(w, left, "ui_panel", {0, 0}, {900, 440}, nk::DrawMode::Sliced);
    panel->blocksPointer = true;
    Picture(w, left, "ui_ribbon", {0, 215}, {400, 88});
    Text(w, left, "Widgets", {0, 226}, 36);
    nk::Label* para = Text(w, left,
                           "A label wraps its words inside its width and keeps [FF6040FF]coloured[-] words of the markup; "
                           "unicode too: ✓ ★ Ä ö ß.",
                           {-410, 160}, 26, nk::TextAlign::Left);
    para->wrap = true;
    para->size = {540, 0};
    // Replaces the mid-height pivot that Text sets for left-aligned words: with the top left
    // corner fixed, further lines grow downwards.
    para->pivot = {0, 1};
    para->outline = false;
    para->shadow = true;

    MakeButton(w, left, "ui_btn_green", "Claim", {-290, 10}, {240, 92}, nullptr);
    nk::Button* off = MakeButton(w, left, "ui_btn_normal", "12/25", {-30, 10}, {240, 92}, nullptr);
    off->SetTouchEnabled(false);
    MakeButton(w, left, "ui_btn_yellow", "Completed", {230, 10}, {240, 92}, nullptr);

    // Bars: one breathing, one set by width.
    auto makeBar = [&](nk::Vec2 at, const std::string& fill, float value, bool breathe) {
        nk::Object* o = w.Create("Bar", left);
        o->SetLocalPosition(at);
        auto* bar = o->Add<nk::Bar>();
        bar->size = {400, 44};
        bar->fill = fill;
        bar->SetValue(value);
        if (breathe) o->Add<BreathingBar>()->bar = bar;
        return bar;
    };
    makeBar({-190, -80}, "ui_bar_fill_green", 0.8f, true);
    // The width is set after makeBar has set the value, so it decides what shows: 120 of 400, or
    // 30 percent, in place of the 0.5.
    makeBar({-190, -135}, "ui_bar_fill_blue", 0.5f, false)->SetFillWidth(120);
    Text(w, left, "[B0FFB0FF]health[-] breathing, [9FC8FFFF]mana[-] 120 px wide", {-190, -180}, 22);

    // A grid of stars that re-lays out.
    nk::Object* stars = w.Create("Stars", left);
    stars->SetLocalPosition({240, -95});
    auto* grid = stars->Add<nk::Grid>();
    grid->cellSize = {76, 76};
    grid->centered = true;
    for (int i = 0; i < 5; ++i) Picture(w, stars, i < 3 ? "ui_star_yellow" : "ui_star_gray", {}, {70, 70});
    // The stars were created without places of their own, so the layout has to run after the last
    // one is added.
    grid->Reposition();
    Text(w, left, "a grid of stars", {240, -160}, 22);

    // Tweens on widgets: a pulsing potion button and a fading skill icon.
    nk::Button* potion = MakeButton(w, left, "ui_skill_potion", "", {350, 130}, {100, 100}, nullptr);
    // Both tweens ignore the time scale, so they go on when game time is stopped.
    nk::TweenScale(potion->GetObject(), {1, 1}, {1.12f, 1.12f}, 0.7f, nk::TweenStyle::PingPong)->ignoreTimeScale = true;
    nk::UiSprite* fading = Picture(w, left, "ui_skill_flash", {230, 130}, {100, 100});
    nk::TweenAlpha(fading->GetObject(), 1, 0.25f, 1.1f, nk::TweenStyle::PingPong)->ignoreTimeScale = true;

    // Right: every effect clip on a button.
    nk::Object* right = w.Create("Sounds", canvas);
    right->SetLocalPosition({480, 170});
    Picture(w, right, "ui_panel", {0, 0}, {900, 440}, nk::DrawMode::Sliced)->blocksPointer = true;
    Picture(w, right, "ui_ribbon", {0, 215}, {400, 88});
    Text(w, right, "Effect clips", {0, 226}, 36);
    nk::Object* sgrid = w.Create("Grid", right);
    // Four columns of 212 put the centres at -318, -106, 106 and 318, so the grid is centred on
    // the panel.
    sgrid->SetLocalPosition({-318, 125});
    auto* sg = sgrid->Add<nk::Grid>();
    sg->cellSize = {212, 86};
    sg->maxPerLine = 4;
    for (int i = 0; i < kEffectClipCount; ++i) {
        // Taken anew in each pass and captured by value, so each button keeps its own clip.
        nk::ClipRef clip = EffectClip(i);
        nk::Button* b = MakeButton(w, sgrid, i % 3 == 0 ? "ui_btn_blue" : "ui_btn_green",
                                   std::to_string(i) + " " + kClipNames[i], {}, {200, 80}, [clip] { nk::audio().Play(clip, 1.0f, false); });
        // Without this the default click sound would play over the clip being listened to.
        b->silent = true;
    }
    sg->Reposition();
    // Music of the first world: the main and the second track, mixed as in a match.
    nk::Object* music = w.Create("Music", right);
    auto* mainTrack = music->Add<nk::AudioSource>();
    auto* subTrack = music->Add<nk::AudioSource>();
    mainTrack->clip = MusicClip(0, 0);
    subTrack->clip = MusicClip(0, 1);
    mainTrack->loop = subTrack->loop = true;
    mainTrack->volume = 0.4f;
    subTrack->volume = 0.3f;
    nk::Handle<nk::AudioSource> hm(mainTrack), hs(subTrack);
    // The 14 names above fill three rows and two cells of a fourth, at y 125 - 3 x 86 = -133. The
    // free cells have their centres at 106 and 318, so this button, 400 wide at 212, takes their
    // place; further clips would end up under it.
    MakeButton(w, right, "ui_btn_yellow", "Music on / off", {212, -133}, {400, 80}, [hm, hs] {
        if (!hm || !hs) return;
        // The main track alone is asked, so the two tracks start and stop as a pair.
        if (hm->IsPlaying()) {
            hm->Stop();
            hs->Stop();
        } else {
            hm->Play();
            hs->Play();
        }
    });

    // Middle: rank frames with items, and a scroll view that snaps to pages.
    nk::Object* middle = w.Create("Middle", canvas);
    middle->SetLocalPosition({0, -160});
    const char* frames[] = {"ui_armory_slot_gray", "ui_armory_slot_green", "ui_armory_slot_blue", "ui_slot_purple", "ui_armory_slot_yellow"};
    const char* items[] = {"char0", "bow5_icon", "9_item", "char13", "bow16_icon"};
    for (int i = 0; i < 5; ++i) {
        // The five frames run from -880 to -280 in steps of 150, and the last one ends at -210,
        // clear of the sprites button that begins at -165.
        nk::Vec2 at{-880.0f + i * 150.0f, 0};
        Picture(w, middle, frames[i], at, {140, 140});
        Picture(w, middle, items[i], at, {112, 112});
    }
    nk::Object* sv = w.Create("ScrollView", middle);
    sv->SetLocalPosition({560, 0});
    auto* scroll = sv->Add<nk::ScrollView>();
    // The same size as the grid cell of the pages, so one centred page fills the view exactly.
    scroll->viewSize = {560, 170};
    // Created after the scroll view it backs, so the lower depth is what puts it behind.
    Picture(w, middle, "ui_panel_dark", {560, 0}, {580, 190}, nk::DrawMode::Sliced)->depth = -1;
    nk::Object* pages = w.Create("Pages", sv);
    auto* pg = pages->Add<nk::Grid>();
    pg->cellSize = {560, 170};
    auto* snap = pages->Add<nk::CenterOnChild>();
    const char* chests[] = {"ui_chest_common", "ui_chest_rare", "ui_chest_epic", "ui_chest_epic_open"};
    for (int i = 0; i < 4; ++i) {
        nk::Object* page = w.Create("Page" + std::to_string(i), pages);
        Picture(w, page, chests[i], {-120, 0}, {176, 160});
        Text(w, page, "page " + std::to_string(i + 1), {120, 0}, 36);
    }
    // Run before any centring, since the pages have no places of their own until then.
    pg->Reposition();
    nk::Label* centred = Text(w, middle, "drag or tap the arrows", {560, 112}, 26);
    nk::Handle<nk::Label> hc(centred);
    snap->onCenter += [hc](nk::Object* page) {
        if (hc) hc->text = "centred: " + page->name;
    };
    nk::Handle<nk::CenterOnChild> hsnap(snap);
    auto step = [hsnap](int d) {
        if (!hsnap) return;
        auto ps = hsnap->Pages();
        // Stops at the ends: -1 on the first page stays at 0, and +1 on the fourth stays at 3.
        // There has to be at least one page for this range to hold.
        int i = std::clamp(hsnap->CenteredIndex() + d, 0, static_cast<int>(ps.size()) - 1);
        hsnap->CenterOn(ps[i]);
    };
    MakeButton(w, middle, "ui_campain_btn_back", "", {220, 0}, {90, 90}, [step] { step(-1); })->GetObject().SetLocalScale({-1, 1});
    MakeButton(w, middle, "ui_campain_btn_next", "", {900, 0}, {90, 90}, [step] { step(1); });
    MakeButton(w, middle, "ui_btn_blue", "All sprites", {-40, 0}, {250, 90}, [&w] { w.LoadSceneAsync("showcase_sprites"); });
}

void BuildSprites(nk::World& w, int startPage) {
    EnsureArt();
    // The names and picture sizes are read from the atlas further down, so it is built first.
    nk::atlas().Build();
    MakeCamera(w);
    nk::Object* canvas = MakeCanvas(w);
    const std::vector<std::string> names = nk::atlas().Names();
    // Rounds up: 66 names make one page, 67 make two, and none makes no page.
    const int pagesCount = (static_cast<int>(names.size()) + kTilesPerPage - 1) / kTilesPerPage;

    nk::Object* header = w.Create("Header", canvas);
    header->Add<nk::UiAnchor>()->side = {0, 1};
    header->Get<nk::UiAnchor>()->offset = {0, -50};
    // Empty at first; the centring callback writes the text.
    nk::Label* title = Text(w, header, "", {0, 0}, 40);

    nk::Object* sv = w.Create("ScrollView", canvas);
    sv->SetLocalPosition({0, -45});
    auto* scroll = sv->Add<nk::ScrollView>();
    scroll->viewSize = {1920, 990};
    nk::Object* pages = w.Create("Pages", sv);
    auto* pg = pages->Add<nk::Grid>();
    pg->cellSize = {1920, 990};
    auto* snap = pages->Add<nk::CenterOnChild>();
    for (int p = 0; p < pagesCount; ++p) {
        nk::Object* page = w.Create("Page" + std::to_string(p), pages);
        nk::Object* tiles = w.Create("Tiles", page);
        // The centre of the first cell: ten steps of 168 lead from -840 to 840 and five of 162
        // from 405 to -405, so a full page is centred in the view.
        tiles->SetLocalPosition({-840, 405});
        auto* g = tiles->Add<nk::Grid>();
        g->cellSize = {168, 162};
        g->maxPerLine = 11;
        // k runs over the whole name list, and the last page ends with the names and not at a full
        // 66.
        for (int k = p * kTilesPerPage; k < std::min<int>(names.size(), (p + 1) * kTilesPerPage); ++k) {
            nk::Object* tile = w.Create(names[k], tiles);
            Picture(w, tile, "ui_panel_dark", {0, 0}, {160, 154}, nk::DrawMode::Sliced);
            nk::Vec2 px = nk::atlas().PictureSize(names[k]);
            // Fits the picture into 140 by 104 with its proportions kept: 280 by 104 gives 0.5 and
            // shows as 140 by 52, while 70 by 52 gives 2 and is enlarged. Counting each side as at
            // least 1 avoids a division by zero.
            float fit = std::min(140.0f / std::max(1.0f, px.x), 104.0f / std::max(1.0f, px.y));
            Picture(w, tile, names[k], {0, 16}, px * fit);
            nk::Label* l = Text(w, tile, names[k], {0, -58}, 17);
            l->wrap = true;
            l->size = {156, 0};
            l->outlineWidth = 2;
        }
        g->Reposition();
    }
    pg->Reposition();
    nk::Handle<nk::Label> ht(title);
    const int total = static_cast<int>(names.size());
    // Added before the first page is centred below, so that this first centring can write the
    // title too.
    snap->onCenter += [ht, pagesCount, total](nk::Object* page) {
        if (!ht) return;
        // Relies on the names given above: "Page12" without its first four letters is 12. A page
        // with another kind of name would make stoi throw.
        int i = std::stoi(page->name.substr(4));
        ht->text = "Atlas: " + std::to_string(total) + " pictures · page [FFD23CFF]" + std::to_string(i + 1) + "[-] of " +
                   std::to_string(pagesCount) + " · drag to turn";
    };
    auto pageList = snap->Pages();
    // A start page past the end opens the last one: with 5 pages, page 9 becomes index 4. With no
    // pages there is nothing to centre on.
    if (!pageList.empty()) snap->CenterOnImmediate(pageList[std::clamp(startPage, 0, static_cast<int>(pageList.size()) - 1)]);
    nk::Handle<nk::CenterOnChild> hs(snap);
    auto step = [hs](int d) {
        if (!hs) return;
        auto ps = hs->Pages();
        hs->CenterOn(ps[std::clamp(hs->CenteredIndex() + d, 0, static_cast<int>(ps.size()) - 1)]);
    };
    nk::Object* nav = w.Create("Nav", canvas);
    nav->Add<nk::UiAnchor>()->side = {1, 1};
    nav->Get<nk::UiAnchor>()->offset = {-200, -50};
    // One arrow picture serves both ways: an x scale of -1 mirrors it for the way back.
    MakeButton(w, nav, "ui_btn_arrow", "", {-60, 0}, {70, 80}, [step] { step(-1); })->GetObject().SetLocalScale({-1, 1});
    MakeButton(w, nav, "ui_btn_arrow", "", {40, 0}, {70, 80}, [step] { step(1); });
    nk::Object* back = w.Create("Back", canvas);
    back->Add<nk::UiAnchor>()->side = {-1, 1};
    back->Get<nk::UiAnchor>()->offset = {140, -50};
    MakeButton(w, back, "ui_btn_red", "Back", {}, {200, 76}, [&w] { w.LoadSceneAsync("showcase"); });
}

void BuildWorldScene(nk::World& w, int world) {
    EnsureArt();
    MakeCamera(w);
    BuildWorldBackdrop(w, world, nullptr, kCameraSize * 2)->Add<CoverScreen>();
    // Two archers on their platforms, as a match would place them.
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -38.0f : 38.0f;
        nk::Object* plat = w.Create("Platform", nullptr);
        plat->SetLocalPosition({x, -18});
        auto* ps = plat->Add<nk::Sprite>();
        ps->picture = "stick_platform";
        ps->size = {15.4f, 5.4f};
        nk::Object* fig = w.Create("Figure", nullptr);
        fig->SetLocalPosition({x, -6.5f});
        // The negative x scale mirrors the right figure, so the two face opposite ways.
        fig->SetLocalScale({side == 0 ? 1.0f : -1.0f, 1});
        auto* fs = fig->Add<nk::Sprite>();
        // The remainder keeps the numbers within 0 to 19, and the step of 7 keeps the two sides
        // different: world 3 shows char9 on the left and char16_red on the right.
        fs->picture = side == 0 ? "char" + std::to_string(world * 3 % 20) : "char" + std::to_string((world * 3 + 7) % 20) + "_red";
        fs->size = {12.3f, 14.3f};
    }
    nk::Object* canvas = MakeCanvas(w);
    nk::Object* header = w.Create("Header", canvas);
    header->Add<nk::UiAnchor>()->side = {0, 1};
    header->Get<nk::UiAnchor>()->offset = {0, -60};
    Text(w, header, "World " + std::to_string(world + 1) + " backdrop", {0, 0}, 48);
}

// The fifteen effects, larger, in a grid of five by three.
void BuildEffects(nk::World& w) {
    EnsureArt();
    nk::Object* cam = MakeCamera(w);
    // A view size of 20 in place of 32 shows everything 1.6 times larger.
    cam->Get<nk::Camera>()->size = 20;
    nk::Object* grid = w.Create("Effects");
    // With spread left on, ReplayEffects would overwrite the x of each child and pull the grid
    // into one row's spacing.
    grid->Add<ReplayEffects>()->spread = false;
    const auto& names = ParticleTemplateNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // The remainder picks the column and the whole division the row: effect 7 is column 2 of
        // row 1, at x 0 and y -1. Fifteen effects fill x from -28 to 28 and y from 11 down to -13.
        float x = -28.0f + 14.0f * static_cast<float>(i % 5), y = 11.0f - 12.0f * static_cast<float>(i / 5);
        nk::Object* o = w.Create(names[i], grid);
        o->SetLocalPosition({x, y});
        auto* ps = o->Add<nk::ParticleSystem>();
        if (const nk::ParticleConfig* c = ParticleTemplate(names[i])) ps->config = *c;
        ps->Play();
        nk::Object* label = w.Create("Name", o);
        label->SetLocalPosition({0, -5.2f});
        auto* t = label->Add<nk::TextMesh>();
        t->text = names[i];
        t->height = 1.1f;
        t->sortingLayer = "UpOfUp";
    }
}

}  // namespace

void RegisterShowcaseScene(nk::World& world) {
    world.RegisterScene("showcase_effects", [](nk::World& w) { BuildEffects(w); });
    world.RegisterScene("showcase", [](nk::World& w) { BuildOverview(w); });
    world.RegisterScene("showcase_sprites", [](nk::World& w) { BuildSprites(w, 0); });
    // The twelve names are fixed, however many pages the atlas fills; BuildSprites brings a number
    // past the end back to the last page.
    for (int p = 0; p < 12; ++p)
        world.RegisterScene("showcase_sprites_" + std::to_string(p), [p](nk::World& w) { BuildSprites(w, p); });
    // The index is captured by value, because the builder runs when the scene is loaded and the
    // loop is over by then.
    for (int i = 0; i < kWorlds; ++i)
        world.RegisterScene("showcase_world_" + std::to_string(i), [i](nk::World& w) { BuildWorldScene(w, i); });
}

}  // namespace nockout
