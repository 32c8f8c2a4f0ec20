/*
 * Plays the part of an advertising network with pictures drawn by the game itself. Loading only
 * sets a flag, and showing spends that flag and opens one card shared by both kinds of advert.
 * Update counts the card down, and both the timeout and the close button end in finish_card, which
 * reports the close to whoever registered for it. Instant mode skips the card and reports at once,
 * and in Off mode nothing ever counts as loaded.
 */
#include "services/local_ad_service.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_arrange.h"

namespace nockout {

// The match is exact and case-sensitive; on an unknown text `out` keeps the value the caller gave
// it.
bool ParseAdsMode(const std::string& text, AdsMode& out) {
    if (text == "normal") out = AdsMode::Normal;
    else if (text == "instant") out = AdsMode::Instant;
    else if (text == "off") out = AdsMode::Off;
    else return false;
    return true;
}

namespace {

nk::Label* label(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 pos, float size,
                 nk::Color color, int depth) {
    nk::Object* o = w.Create("Label", parent);
    o->SetLocalPosition(pos);
    auto* l = o->Add<nk::Label>();
    l->text = text;
    l->fontSize = size;
    l->color = color;
    l->outline = true;
    l->depth = depth;
    return l;
}

nk::UiSprite* picture(nk::World& w, nk::Object* parent, const std::string& name, const std::string& pic,
                      nk::Vec2 pos, nk::Vec2 size, nk::Color color, int depth) {
    nk::Object* o = w.Create(name, parent);
    o->SetLocalPosition(pos);
    auto* s = o->Add<nk::UiSprite>();
    s->picture = pic;
    s->size = size;
    s->color = color;
    s->depth = depth;
    return s;
}

}  // namespace

// The pieces have to exist before LoadBanner is called, because without banner_ that call shows
// nothing and is not repeated later. MakeAdvertising therefore adds this component ahead of GOAD,
// whose Awake loads the banner.
void LocalAdService::Awake() { build(); }

void LocalAdService::build() {
    nk::World& w = GetWorld();
    nk::Object* canvasObj = w.Create("AdCanvas", &GetObject());
    auto* canvas = canvasObj->Add<nk::UiCanvas>();
    // Above every screen of the game, the loading panel included.
    canvas->priority = 300;
    canvas->sortingOrder = 900;

    // The banner: a slim strip along the top edge, on a canvas of its own under the loading
    // panel (a scene being loaded shows no advert over it).
    nk::Object* bannerCanvas = w.Create("AdBannerCanvas", &GetObject());
    auto* bc = bannerCanvas->Add<nk::UiCanvas>();
    bc->priority = 300;
    bc->sortingOrder = 700;
    nk::Object* banner = w.Create("AdBanner", bannerCanvas);
    auto* anchor = banner->Add<nk::UiAnchor>();
    // The offset of -27 is half the strip's height of 54, so the strip's upper edge meets the
    // window's.
    anchor->side = {0, 1};
    // A standard banner: a strip at the top centre at the scale of the screen under it, clear of
    // the corner buttons (250 pixels each side) in landscape; upright the back buttons stand at
    // the bottom and it may take the window's width.
    anchor->offset = {0, -27};
    // The 1040 strip leaves (1560 - 1040) / 2 = 260 on each side in landscape, just over the 250
    // the corner buttons take, and 20 on each side of the upright width of 1080. The parts keep
    // their places in both shapes, so the arrangement callback is empty.
    nk::UiFit* fit = nk::FitToWindow(*banner, {1560, 300});
    fit->followScreen = true;
    fit->Arrange({1080, 300}, [](bool) {});
    picture(w, banner, "BannerStrip", "white", {0, 0}, {1040, 54}, nk::Color::Bytes(250, 214, 90, 235), 0);
    picture(w, banner, "BannerTag", "white", {-470, 0}, {76, 40}, nk::Color::Bytes(60, 120, 200), 1);
    label(w, banner, "AD", {-470, 0}, 32, nk::kWhite, 2);
    bannerText_ = label(w, banner, "Nockout: Archery Duel - now on your phone", {40, 0}, 34,
                        nk::Color::Bytes(60, 40, 20), 2);
    bannerText_->outline = false;
    banner->SetActive(false);
    banner_ = banner;

    // The advert card over the whole screen.
    nk::Object* card = w.Create("AdCard", canvasObj);
    nk::FitToWindow(*card, {1380, 880});
    // Upright the card is narrower: the video and the bar take its width, the countdown two lines.
    auto upright = std::make_shared<nk::UiArrangement>();
    // Far larger than the card's layout, so it also covers the window around the card. It needs no
    // upright entry for that reason, and as it blocks the pointer, clicks beside the card do not
    // reach the screen below.
    auto* dim = picture(w, card, "AdDim", "white", {0, 0}, {12000, 12000}, nk::Color::Bytes(6, 8, 18, 240), 10);
    dim->blocksPointer = true;
    auto* panel = picture(w, card, "AdPanel", "ui_panel", {0, 10}, {1240, 760}, nk::kWhite, 11);
    panel->drawMode = nk::DrawMode::Sliced;
    upright->Add(&panel->GetObject(), {{0, 10}, std::nullopt, 1, nk::Vec2{980, 840}});
    upright->Add(&label(w, card, "ADVERTISEMENT", {-400, 295}, 30, nk::Color::Bytes(255, 235, 170), 12)->GetObject(),
                 {{-250, 320}});
    // The "video": a lit scene with the game's pitch.
    upright->Add(&picture(w, card, "AdVideo", "white", {0, 40}, {1040, 420}, nk::Color::Bytes(70, 140, 210), 12)->GetObject(),
                 {{0, 60}, std::nullopt, 1, nk::Vec2{860, 420}});
    // The hill stands on the video's lower edge in both layouts: 40 - 210 = -170 = -120 - 50, and
    // upright 60 - 210 = -150 = -100 - 50. Move or resize the two together.
    upright->Add(&picture(w, card, "AdHill", "white", {0, -120}, {1040, 100}, nk::Color::Bytes(90, 160, 80), 13)->GetObject(),
                 {{0, -100}, std::nullopt, 1, nk::Vec2{860, 100}});
    title_ = label(w, card, "NOCKOUT: ARCHERY DUEL", {0, 130}, 64, nk::Color::Bytes(255, 220, 90), 14);
    upright->Add(&title_->GetObject(), {{0, 150}});
    upright->Add(&label(w, card, "Draw. Aim. Release. Free to play!", {0, 30}, 44, nk::kWhite, 14)->GetObject(), {{0, 50}});
    progress_ = [&] {
        nk::Object* o = w.Create("AdProgress", card);
        // The pivot is the bar's left end, so x is minus half the width to centre it: -520 for
        // 1040, and upright -430 for 860.
        o->SetLocalPosition({-520, -220});
        auto* b = o->Add<nk::Bar>();
        b->size = {1040, 36};
        b->pivot = {0, 0.5f};
        b->fill = "ui_bar_fill_yellow";
        b->depth = 14;
        b->SetValue(0);
        upright->Add(o, {{-430, -205}, std::nullopt, 1, nk::Vec2{860, 36}});
        return b;
    }();
    countdown_ = label(w, card, "", {0, -300}, 44, nk::kWhite, 14);
    upright->Add(&countdown_->GetObject(), {{0, -290}});
    {
        // Centred just inside the panel's upper right corner, which is at (620, 390), and at (490,
        // 430) upright. A change to the panel's size or place has to be carried over to both
        // button positions.
        auto* s = picture(w, card, "AdClose", "ui_btn_close", {570, 340}, {110, 110}, nk::kWhite, 15);
        auto* b = s->GetObject().Add<nk::Button>();
        b->onClick.Subscribe([this] { CloseCard(); });
        b->onEdge = true;  // on the card's corner
        closeButton_ = b;
        upright->Add(&s->GetObject(), {{460, 400}});
    }
    // The callback runs again on later turns of the window, so it holds handles and tests them
    // instead of keeping raw pointers to labels that may be gone by then.
    nk::ArrangeForPortrait(*card, {1080, 960}, upright, [h = countdown_, t = title_](bool portrait) {
        if (nk::Label* l = h.get()) {
            l->wrap = portrait;
            l->size = portrait ? nk::Vec2{860, 0} : nk::Vec2{0, 0};
        }
        if (nk::Label* l = t.get()) l->fontSize = portrait ? 54 : 64;
    });
    card->SetActive(false);
    card_ = card;
}

void LocalAdService::Initialize(const std::string& appId) {
    appId_ = appId;
    nk::log_debug("ads: network started for " + appId);
}

void LocalAdService::LoadBanner(const std::string& unitId) {
    if (mode_ == AdsMode::Off) return;
    (void)unitId;
    if (banner_) banner_->SetActive(true);
}

void LocalAdService::HideBanner() {
    if (banner_) banner_->SetActive(false);
}

bool LocalAdService::BannerShowing() const { return banner_ && banner_->ActiveSelf(); }

// A new load replaces the close handler even while a card is open. GOAD does this right after each
// show, so the handler that runs at the close is the newer one; both set the same flag.
void LocalAdService::LoadInterstitial(const std::string& unitId, std::function<void()> onClosed) {
    interUnit_ = unitId;
    interClosed_ = std::move(onClosed);
    interLoaded_ = mode_ != AdsMode::Off;
}

// False while a card of either kind is up, even if the next advert is already loaded. This keeps a
// second show from taking over the open card.
bool LocalAdService::IsInterstitialLoaded() const { return interLoaded_ && showing_ == Showing::None; }

void LocalAdService::ShowInterstitial() {
    if (!IsInterstitialLoaded()) return;
    interLoaded_ = false;
    ++interShown_;
    nk::log_info("ads: interstitial shown");
    // No card opens here: the close handler has run before ShowInterstitial returns, so callers
    // must have their own state ready before the call.
    if (mode_ == AdsMode::Instant) {
        if (interClosed_) interClosed_();
        return;
    }
    open_card(Showing::Interstitial);
}

// Set once and used for every video, unlike the interstitial's handler, which comes with each
// load.
void LocalAdService::SetRewardedHandlers(std::function<void()> onRewarded, std::function<void()> onClosed) {
    rewarded_ = std::move(onRewarded);
    rewardedClosed_ = std::move(onClosed);
}

void LocalAdService::LoadRewarded(const std::string& unitId) {
    rewardedUnit_ = unitId;
    rewardedLoaded_ = mode_ != AdsMode::Off;
}

bool LocalAdService::IsRewardedLoaded() const { return rewardedLoaded_ && showing_ == Showing::None; }

void LocalAdService::ShowRewarded() {
    if (!IsRewardedLoaded()) return;
    rewardedLoaded_ = false;
    ++rewardedShown_;
    nk::log_info("ads: rewarded video shown");
    if (mode_ == AdsMode::Instant) {
        // The reward is reported before the close, as with the card. GOAD settles the outcome on
        // the close flag, so a reward that came after it could be counted as a failure.
        if (rewarded_) rewarded_();
        if (rewardedClosed_) rewardedClosed_();
        return;
    }
    open_card(Showing::Rewarded);
}

void LocalAdService::open_card(Showing what) {
    showing_ = what;
    earned_ = false;
    left_ = what == Showing::Rewarded ? rewardedSeconds : interstitialSeconds;
    if (card_) card_->SetActive(true);
    // Drawn at once, so the card does not open with the text and bar left from the advert before.
    refresh_card();
}

void LocalAdService::refresh_card() {
    if (!countdown_ || !progress_) return;
    const float total = showing_ == Showing::Rewarded ? rewardedSeconds : interstitialSeconds;
    // From here left_ counts the short stay after the reward, not the video, so the countdown text
    // and the bar must not be worked out from it.
    if (showing_ == Showing::Rewarded && earned_) {
        countdown_->SetText("[8CF08CFF]Reward earned![-]");
        progress_->SetValue(1);
        return;
    }
    // Rounded up, so 4.2 seconds left reads 5 and the text does not reach 0 while time remains.
    const int secs = static_cast<int>(std::ceil(std::max(0.0f, left_)));
    countdown_->SetText(showing_ == Showing::Rewarded ? "Reward in " + std::to_string(secs) + " s - closing now gives nothing"
                                                      : "Closes in " + std::to_string(secs) + " s");
    // With 4.2 of 5 seconds left the bar stands at 1 - 0.84 = 0.16. An advert length of zero gives
    // a full bar instead of a division by zero.
    progress_->SetValue(total > 0 ? 1.0f - left_ / total : 1.0f);
}

void LocalAdService::Update() {
    if (showing_ == Showing::None) return;
    left_ -= GetWorld().Time().unscaledDeltaTime;
    // A rewarded card runs out twice. At 5 seconds the reward is given and left_ is set anew to 1;
    // about a second later earned_ sends the second expiry to the branch below, which closes the
    // card. The test of earned_ also keeps the reward from being given twice.
    if (showing_ == Showing::Rewarded && !earned_ && left_ <= 0) {
        // Watched to the end: the reward is earned; the card closes a moment later.
        earned_ = true;
        left_ = afterRewardSeconds;
        nk::log_info("ads: rewarded video watched to the end");
        if (rewarded_) rewarded_();
    } else if (left_ <= 0) {
        finish_card();
        // The card is closed and showing_ may have changed in the close handler, so there is
        // nothing left to redraw.
        return;
    }
    refresh_card();
}

// Closing a video early reports the close without the reward, which GOAD turns into
// onRewardFailed. During the stay after the reward, closing only shortens the wait and the reward
// stands. With no card up the call does nothing, so a close is not reported twice.
void LocalAdService::CloseCard() {
    if (showing_ == Showing::None) return;
    if (showing_ == Showing::Rewarded && !earned_) nk::log_info("ads: rewarded video closed before its end");
    finish_card();
}

void LocalAdService::finish_card() {
    const Showing was = showing_;
    // Cleared, and the card hidden, before the handler runs: a handler that asks for another
    // advert then finds the card free, and the card it opens is not hidden again here. `was` keeps
    // the kind for choosing the handler.
    showing_ = Showing::None;
    if (card_) card_->SetActive(false);
    if (was == Showing::Rewarded) {
        if (rewardedClosed_) rewardedClosed_();
    } else if (was == Showing::Interstitial) {
        if (interClosed_) interClosed_();
    }
}

}  // namespace nockout
