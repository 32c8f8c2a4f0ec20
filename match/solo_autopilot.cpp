#include "match/solo_autopilot.h"

#include <cmath>
#include <cstdio>

#include "data/game_data.h"
#include "data/player_data.h"
#include "match/campaign_ui.h"
#include "match/solo_mode.h"
#include "match/solo_scenes.h"
#include "match/survival_ui.h"
#include "match/match_services.h"
#include "match/victory_spin_ui.h"
#include "progression/chest_panel.h"
#include "progression/shop_ui.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace nockout {

namespace {

std::string describe(const ChestReward& r) {
    const char* unit = "?";
    bool item = false;
    switch (r.type) {
        case ItemType::Gold: unit = " coins"; break;
        case ItemType::Diamond: unit = " diamonds"; break;
        case ItemType::ManaPotion: unit = " mana potions"; break;
        case ItemType::Outfit: unit = "outfit "; item = true; break;
        case ItemType::Bow: unit = "bow "; item = true; break;
        case ItemType::Jewel: unit = "jewel "; item = true; break;
        default: return "?";
    }
    // Built by appending: the "+" + to_string form trips a false alarm of GCC 12 once inlined.
    std::string s = item ? unit : "+";
    s += std::to_string(item ? r.id : r.amount);
    if (!item) s += unit;
    return s;
}

// The day and hour of the profile's clock: "day 3 18:42".
std::string clock_text(const PilotClock& c) {
    const int minutes = static_cast<int>(c.SessionSeconds() / 60);
    char buf[48];
    std::snprintf(buf, sizeof buf, "day %d %02d:%02d", c.Day(), PilotClock::kSessionHour + minutes / 60, minutes % 60);
    return buf;
}

}  // namespace

void SoloAutopilot::say(const std::string& line) const {
    if (report) report("autopilot: " + line);
    else std::printf("autopilot: %s\n", line.c_str());
}

bool SoloAutopilot::extras(SoloMode& m) {
    const long frame = GetWorld().Time().frameCount;
    // The advertising service pays a video at the physics step after it closed: a few frames
    // between two videos let each one pay before the next is asked for.
    constexpr long kFramesPerVideo = 3;
    if (frame - stepFrame_ < kFramesPerVideo) return false;
    auto* post = dynamic_cast<CampaignPostGameUI*>(m.postgame.get());
    auto* spost = dynamic_cast<SurvivalPostGameUI*>(m.postgame.get());
    auto active = [](const nk::Handle<nk::Object>& h) { return h.get() && h.get()->ActiveSelf(); };
    auto watched = [this] {
        ++videosAsked_;
        if (record) record->clock.Pass(kVideoSeconds);
    };
    stepFrame_ = frame;
    switch (step_) {
        case 0: {  // the coins of the match, multiplied by a video
            step_ = 1;
            const bool shown = post ? active(post->moreCoinsButton) : spost && active(spost->moreCoinsButton);
            if (!shown) return false;
            coinsBefore_ = PlayerData::Coin();
            coinsTimes_ = post ? post->multiple : spost->multiple;
            if (post) post->GetMoreCoins();
            else spost->GetMoreCoins();
            return false;
        }
        case 1: {  // the gift chest: free twice, then for a video
            step_ = 2;
            // The coins video has paid by now, if there was one to watch.
            if (coinsBefore_ >= 0 && PlayerData::Coin() > coinsBefore_) {
                watched();
                say("post-game video: coins x" + std::to_string(coinsTimes_) + ", +" +
                    std::to_string(PlayerData::Coin() - coinsBefore_) + " coins");
            }
            coinsBefore_ = -1;
            const bool shown = post ? active(post->giftButton) : spost && active(spost->giftButton);
            if (!shown) return false;
            giftWins_ = PlayerData::WinCount();
            if (post) post->OpenGift();
            else spost->OpenGift();
            return false;
        }
        case 2: {  // the chest panel of the gift: tap through it
            step_ = 3;
            // A gift for a video resets the count once it paid.
            if (giftWins_ > 1 && PlayerData::WinCount() == 0) watched();
            giftWins_ = 0;
            if (ShopUI* shop = ShopUI::instance)
                if (CongratsPanelUI* panel = shop->chestPanel.get(); panel && panel->GetObject().ActiveSelf()) {
                    std::string line = "gift chest:";
                    for (size_t i = 0; i < panel->rewards.size(); ++i)
                        line += (i ? ", " : " ") + describe(panel->rewards[i]);
                    panel->Continue();
                    say(line);
                }
            if (GameData* data = GameData::instance) {
                ProgressPilot pilot;
                pilot.say = [this](const std::string& l) { say(l); };
                offers_ = pilot.VideoOffers(*data);
            }
            return false;
        }
        case 3: {  // the menus' videos, one at a time
            if (offers_.empty()) {
                step_ = 4;
                return true;
            }
            VideoOffer offer = std::move(offers_.front());
            offers_.erase(offers_.begin());
            if (!ServicesOf(GetWorld()).ShowRewarded(std::move(offer.pay), nullptr)) {
                offers_.clear();  // no video ready: the rest waits for the next time
                return false;
            }
            watched();
            return false;
        }
        default: return true;
    }
}

void SoloAutopilot::Update() {
    SoloMode* m = mode.get();
    if (!m) return;
    nk::World& w = GetWorld();
    // From the scene's start to the next scene: a match that never ends stops the run.
    const auto name = [&] {
        const int index = (record ? record->played : 0) + (reported_ ? 0 : 1);
        return AutoplayWatchdog::Line(SoloMatchName(*m), seed, index, matches, watchdog.bound);
    };
    if (watchdog.Tick(w.Time().deltaTime, name) || done_) return;
    waited_ += w.Time().unscaledDeltaTime;
    const Gameplay_State state = m->GameState();
    if (state == Gameplay_State::Pregame && !started_) {
        if (waited_ < startDelay) return;
        started_ = true;
        startFrame_ = w.Time().frameCount;
        m->StartGame();
        return;
    }
    if (state == Gameplay_State::Ingame) {
        // The one revive is always taken.
        if (SoloIngameUI* ui = m->ingame.get(); ui && ui->cRespawn) ui->WatchVideoToRespawn();
        return;
    }
    if (state != Gameplay_State::PostGame) return;
    // The wheel of a win: wait for its prize, then take it.
    if (VictorySpinUI* spin = VictorySpinUI::instance.get(); spin && spin->GetObject().ActiveSelf()) {
        if (!spin->ContinueShown()) {
            waited_ = 0;
            return;
        }
        // A moment to see the prize before taking it.
        if (waited_ < resultDelay) return;
        if (spin->prize1 >= 0) wheel_ = describe(spin->cRewards[static_cast<size_t>(spin->prize1)]);
        spin->CloseSpin();
        waited_ = 0;
        return;
    }
    if (!reported_) {
        reported_ = true;
        waited_ = 0;
        int index = 1;
        if (record) {
            record->played += 1;
            if (m->IsGameWin) record->wins += 1;
            index = record->played;
        }
        char head[32];
        if (matches > 0) std::snprintf(head, sizeof head, "match %d/%d: ", index, matches);
        else std::snprintf(head, sizeof head, "match %d: ", index);
        std::string line = head + SoloSummary(*m);
        if (!wheel_.empty()) line += ", wheel " + wheel_;
        const long frames = w.Time().frameCount - startFrame_;
        line += ", " + std::to_string(frames) + " frames";
        if (progress && record) {
            if (record->clock.Pass(static_cast<double>(frames) / 60.0 + kBetweenMatchesSeconds))
                PlayerData::CheckRestoreEnergyOffline();  // the game opens again the next evening
            line += ", " + clock_text(record->clock) + ", played " +
                    std::to_string(static_cast<long>(record->clock.PlayedSeconds() / 60)) + " min, " +
                    std::to_string(PlayerData::Coin()) + " coins, " + std::to_string(PlayerData::Diamond()) +
                    " diamonds";
            if (GameData* data = GameData::instance) {
                const LoadoutFigures f = WornFigures(*data);
                line += ", HP " + std::to_string(std::lround(f.health)) + " DMG " + std::to_string(std::lround(f.damage));
            }
            for (size_t i = 0; i < m->playerFalls.size(); ++i) {
                line += i ? "; " : ", fell to ";
                line += m->playerFalls[i];
            }
        }
        if (report) report(line);
        else std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        // The campaign's last level won: a player has finished it.
        const auto* cpost = dynamic_cast<CampaignPostGameUI*>(m->postgame.get());
        const bool finished = progress && m->IsGameWin && cpost && !(cpost->NextLevelButton && cpost->NextLevelButton->ActiveSelf());
        if (finished) {
            say("the campaign is finished");
            if (matches > 0) {
                done_ = true;
                if (onDone) onDone();
                return;
            }
        }
        if (matches > 0 && record && record->played >= matches) {
            done_ = true;
            if (onDone) onDone();
            return;
        }
    }
    if (progress && !extras(*m)) return;
    if (waited_ < resultDelay || w.PendingLoad()) return;
    if (progress && record) {
        if (GameData* data = GameData::instance) {
            ProgressPilot pilot;
            pilot.say = [this](const std::string& l) { say(l); };
            pilot.BetweenMatches(*data);
        }
        // Short of energy the player waits for it: the clock runs the minutes the next match
        // needs, and the game counts them as it does on opening.
        if (PlayerData::Energy() < 3) {
            const int32_t minutes = 3 - PlayerData::Energy();
            say("waiting " + std::to_string(minutes) + " minutes for energy");
            if (record->clock.Pass(minutes * 60.0 + 1.0)) nk::log_info("autopilot: the next day's session");
            PlayerData::CheckRestoreEnergyOffline();
        }
    }
    // A player waits for the energy the next match costs: the minutes it takes come back as
    // the regeneration would give them.
    if (PlayerData::Energy() < 3) {
        nk::log_info("autopilot: waiting for energy");
        PlayerData::SetEnergy(3);
    }
    done_ = true;
    if (auto* post = dynamic_cast<CampaignPostGameUI*>(m->postgame.get())) {
        if (post->NextLevelButton && post->NextLevelButton->ActiveSelf()) post->NextLevel();
        else post->Replay();
    } else if (auto* spost = dynamic_cast<SurvivalPostGameUI*>(m->postgame.get())) {
        spost->ContinueSurvival();
    }
}

}  // namespace nockout
