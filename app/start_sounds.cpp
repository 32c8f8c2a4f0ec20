#include "app/start_sounds.h"

#include "combat/combat_hooks.h"
#include "data/sound/sound_bank.h"
#include "match/animated_background_controller.h"
#include "platform/app/engine.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace nockout {

void StartSounds(bool audible, nk::Engine& engine, nk::World& world) {
    if (!audible) {
        // The silent device: no clip is made, and every player of sounds is given none (the
        // music too: without a hook of its own the battle scene would start composing).
        FightOf(world).effectClip = [](int) { return nk::ClipRef(); };
        BackdropOf(world).musicClip = [](int, bool) { return nk::ClipRef(); };
        AnimatedBackgroundController::musicSilent = true;
        nk::ButtonSoundsOf(world).click = [] {};
        nk::log_debug("sound: the device plays nothing: no sound is made");
        return;
    }
    nk::log_debug("sound: the effects are made after the first frame");
    // The effects are needed first (a click, the first shot); asking for one before the worker
    // is done waits for the table. The music has a worker of its own.
    engine.AfterFirstFrame([] { nk::MakeClipsInBackground([] { (void)EffectClips(); }, 1); });
}

}  // namespace nockout
