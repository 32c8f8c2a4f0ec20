#include "match/solo_autopilot.h"

#include <cstdio>

#include "data/game_data.h"
#include "data/player_data.h"
#include "match/campaign_ui.h"
#include "match/solo_mode.h"
#include "match/solo_scenes.h"
#include "match/survival_ui.h"
#include "match/victory_spin_ui.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace nockout {

namespace {

std::string describe(const ChestReward& r) {
    switch (r.type) {
        case ItemType::Gold: return "+" + std::to_string(r.amount) + " coins";
        case ItemType::Diamond: return "+" + std::to_string(r.amount) + " diamonds";
        case ItemType::ManaPotion: return "+" + std::to_string(r.amount) + " mana potions";
        case ItemType::Outfit: return "outfit " + std::to_string(r.id);
        case ItemType::Bow: return "bow " + std::to_string(r.id);
        case ItemType::Jewel: return "jewel " + std::to_string(r.id);
    }
    return "?";
}

}  // namespace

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
        line += ", " + std::to_string(w.Time().frameCount - startFrame_) + " frames";
        if (report) report(line);
        else std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (matches > 0 && record && record->played >= matches) {
            done_ = true;
            if (onDone) onDone();
            return;
        }
    }
    if (waited_ < resultDelay || w.PendingLoad()) return;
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
