#pragma once
// The executable's --online: meets the other player in a room of the relay before the duel
// opens, then drives the duel's frames in lockstep with the other device.
#include <memory>
#include <string>

#include "match/scenes.h"
#include "platform/core/handle.h"
#include "platform/ui/widget.h"
#include "online/lockstep_deck.h"
#include "online/online_link.h"

namespace nk {
class Engine;
}

namespace nockout {

struct Options;

class OnlineRun {
public:
    // Creates or joins the room (`opt.online` is "create" or a code) and waits for the other
    // player; prints "room: CODE" as soon as a created room exists. Fills the duel's launch from
    // what both sides brought. False with `error` set when no match can be had.
    bool Meet(const Options& opt, MatchLaunch& launch, std::string& error);
    // Hooks the lockstep into the engine; `record` (may be empty) gets the first duel.
    void Drive(nk::Engine& engine, const std::string& record);
    // After the run: the exit code (non-zero when the match ended out of step or the link was lost).
    int Finish(int engineCode);

    [[nodiscard]] int Side() const noexcept { return side_; }
    [[nodiscard]] int Width() const noexcept { return width_; }
    [[nodiscard]] int Height() const noexcept { return height_; }

private:
    void afterFrame(nk::World& world, nk::Engine& engine);
    // The ping figure, and what the player must know: waiting for the other player, out of step.
    void showOverlay(nk::World& world, double now);
    nk::Handle<nk::Label> ping_, notice_;
    const void* overlayDuel_ = nullptr;
    bool headless_ = false;
    std::unique_ptr<OnlineLink> link_;
    std::unique_ptr<LockstepDeck> deck_;
    ReplayFile setup_;
    std::string record_;
    bool recordWritten_ = false;
    bool ended_ = false;
    int side_ = 0, width_ = 1280, height_ = 720, delay_ = 4;
    int reported_ = 0;
    int framesAlone_ = 0;
    const void* lastDuel_ = nullptr;
    int code_ = 0;
};

// The relay a run uses: --relay, else $NOCKOUT_RELAY, else none.
[[nodiscard]] std::string RelayAddress(const std::string& given);

}  // namespace nockout
