/*
 * Steps a duel along from its per-frame Update: wait, start, wait for the result, report, then
 * replay or finish. The flags are set once and never cleared, so one instance reports one duel.
 * The running totals live in the record it points to, which is what lets the count go on across
 * scene loads.
 */
#include "match/match_autopilot.h"

#include <cstdio>

#include "match/scenes.h"
#include "match/two_players_mode.h"
#include "platform/core/world.h"

namespace nockout {

std::string MatchAutopilot::SummaryLine(int index, int total, const TwoPlayersMode& m, long frames) {
    char head[32];
    if (total > 0) std::snprintf(head, sizeof head, "match %d/%d", index, total);
    else std::snprintf(head, sizeof head, "match %d", index);
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s: %s, left %d kills %d headshots, right %d kills %d headshots, %ld frames", head,
                  TwoPlayersMode::ResultText(m.winSide), m.leftKill, m.leftHeadshot, m.rightKill, m.rightHeadshot,
                  frames);
    return buf;
}

void MatchAutopilot::Update() {
    TwoPlayersMode* m = mode.get();
    if (!m) return;
    nk::World& w = GetWorld();
    // Names the duel in progress. With two played the third is running, so the index is 3; once
    // reported, played is already 3 and nothing is added.
    const auto name = [&] {
        const int index = (record ? record->played : 0) + (reported_ ? 0 : 1);
        return AutoplayWatchdog::Line("duel", seed, index, matches, watchdog.bound);
    };
    // The watchdog is fed scaled game time, while the delays below use unscaled time and so ignore
    // the time scale. When it returns true the rest of the frame is skipped.
    if (watchdog.Tick(w.Time().deltaTime, name)) return;
    waited_ += w.Time().unscaledDeltaTime;
    if (m->GameState() != Gameplay_State::Pregame && !started_) {
        // A duel that opened already under way (an online duel, started in its lobby).
        started_ = true;
        startFrame_ = w.Time().frameCount;
    }
    if (m->GameState() == Gameplay_State::Pregame && !started_) {
        if (waited_ < startDelay) return;
        started_ = true;
        startFrame_ = w.Time().frameCount;
        m->StartGame();
        return;
    }
    if (m->GameState() != Gameplay_State::PostGame) return;
    if (!reported_) {
        reported_ = true;
        // Restarts the clock so that resultDelay is measured from the first post-game frame.
        waited_ = 0;
        int index = 1;
        if (record) {
            record->played += 1;
            record->kills += m->leftKill + m->rightKill;
            record->headshots += m->leftHeadshot + m->rightHeadshot;
            if (m->winSide == 1) record->leftWins++;
            else if (m->winSide == 2) record->rightWins++;
            else record->draws++;
            index = record->played;
        }
        const std::string line = SummaryLine(index, matches, *m, w.Time().frameCount - startFrame_);
        if (report) report(line);
        else std::printf("%s\n", line.c_str());
        if (matches > 0 && record && record->played >= matches) {
            if (onDone) onDone();
            return;
        }
    }
    // Keeps a finished run idle on later frames, with neither a replay nor a second onDone. The
    // limit needs a record; without one duels repeat regardless of matches.
    if (matches > 0 && record && record->played >= matches) return;
    // The next duel: the scene is loaded again, as the replay button does.
    if (waited_ >= resultDelay && !w.PendingLoad()) m->Replay();
}

}  // namespace nockout
