/*
 * Carries a recording between its file, the launch settings and the engine's frame hooks.
 * ApplyRecording and RecordingSetup translate between MatchLaunch and ReplayFile. TapeDeck gives
 * the engine a recorder through Record or a player through Play, lets it quit the run when the
 * duel or the playback is over, and expects Finish after the run to write a recording still in
 * memory and choose the exit code.
 */
#include "replay/tape_deck.h"

#include <cstdio>

#include "platform/app/engine.h"
#include "platform/core/byte_files.h"

namespace nockout {

std::optional<ReplayFile> LoadRecording(const std::filesystem::path& file, std::string& error) {
    auto bytes = nk::read_bytes_file(file, error);
    if (!bytes) return std::nullopt;
    auto f = DecodeReplay(*bytes, error);
    if (!f) error = file.string() + ": " + error;
    return f;
}

void ApplyRecording(const ReplayFile& f, MatchLaunch& launch) {
    launch.seed = f.seed;
    launch.autoplay = f.computerLeft && f.computerRight;
    // Both flags false leaves a duel without the computer; the computer on the right alone is a
    // game against it.
    launch.versusComputer = !f.computerLeft && f.computerRight;
    launch.computerLevel = f.computerLevel;
    launch.left = f.left;
    launch.right = f.right;
    // The computer's pilot waits on the screens unless the recorded run played duels back to back.
    launch.matches = launch.autoplay && f.quickPilot ? 1 : 0;
    if (f.startsInPlay) launch.screen = "ingame";
}

ReplayFile RecordingSetup(const MatchLaunch& launch, int width, int height) {
    ReplayFile f;
    f.version = GameVersion();
    f.seed = launch.seed.value_or(0);
    f.screenWidth = width;
    f.screenHeight = height;
    f.computerLeft = launch.autoplay;
    // Autoplay puts the computer on both sides, versusComputer on the right one.
    f.computerRight = launch.autoplay || launch.versusComputer;
    f.computerLevel = launch.computerLevel;
    f.quickPilot = launch.autoplay && launch.matches > 0;
    f.left = launch.left;
    f.right = launch.right;
    return f;
}

void TapeDeck::Record(nk::Engine& engine, ReplayFile setup, std::filesystem::path file) {
    recorder_ = std::make_unique<MatchRecorder>(std::move(setup));
    file_ = std::move(file);
    MatchRecorder* r = recorder_.get();
    // The hooks hold bare pointers to the recorder and to this deck, so both must live as long as
    // the engine may call them.
    engine.beforeFrame = [r](nk::World& w, float dt) { return r->BeforeFrame(w, dt); };
    nk::Engine* e = &engine;
    // The recording holds one duel: the run ends once it is written.
    engine.onFrame = [this, r, e](nk::World& w) {
        // written_ keeps a frame that still runs after Quit from writing the file again.
        if (!written_ && r->AfterFrame(w)) e->Quit(write() ? 0 : 1);
    };
}

void TapeDeck::Play(nk::Engine& engine, ReplayFile recording) {
    player_ = std::make_unique<MatchPlayer>(std::move(recording));
    MatchPlayer* p = player_.get();
    nk::Engine* e = &engine;
    engine.beforeFrame = [p](nk::World& w, float dt) { return p->BeforeFrame(w, dt); };
    engine.onFrame = [p, e](nk::World& w) {
        if (p->AfterFrame(w) != MatchPlayer::Status::Playing) e->Quit(0);
    };
}

bool TapeDeck::write() {
    // Set before the attempt, so Finish does not repeat a write that failed; failed_ carries the
    // failure to the exit code.
    written_ = true;
    const std::string bytes = EncodeReplay(recorder_->File());
    std::string error;
    if (!nk::write_bytes_file(file_, bytes, error)) {
        std::fprintf(stderr, "nockout: %s\n", error.c_str());
        failed_ = true;
        return false;
    }
    const ReplayFile& f = recorder_->File();
    std::printf("record: %s, %zu bytes, %zu frames, %zu seconds%s\n", file_.string().c_str(), bytes.size(),
                f.frameUnits.size(), f.hashes.size(), f.result.finished ? "" : " (stopped before the duel ended)");
    std::fflush(stdout);
    return true;
}

int TapeDeck::Finish(int engineCode) {
    // The run ended before the duel had its result, so what was recorded so far is saved now.
    if (recorder_ && !written_) write();
    if (failed_) return 1;
    if (player_) {
        std::printf("%s\n", player_->Summary().c_str());
        std::fflush(stdout);
        if (player_->GetStatus() == MatchPlayer::Status::Diverged) return 4;
        // The run stopped before the playback ended, which must not pass for success: an engine
        // code of 0 becomes 1.
        if (player_->GetStatus() == MatchPlayer::Status::Playing) return engineCode != 0 ? engineCode : 1;
    }
    return engineCode;
}

}  // namespace nockout
