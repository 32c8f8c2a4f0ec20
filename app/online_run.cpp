/*
 * Builds the settings of one online session from the parsed command line, with the environment
 * supplying the player's name and, when no relay was given, its address.
 */
#include "app/online_run.h"

#include <cstdlib>

#include "app/options.h"
#include "match/solo_mode.h"

namespace nockout {

namespace {

std::string PlayerName() {
    // An unset and an empty USER both give "Player"; a longer name is cut to its first 24 bytes.
    const char* user = std::getenv("USER");
    return user != nullptr && *user != '\0' ? std::string(user).substr(0, 24) : std::string("Player");
}

}  // namespace

std::string RelayAddress(const std::string& given) {
    if (!given.empty()) return given;
    const char* env = std::getenv("NOCKOUT_RELAY");
    return env != nullptr ? std::string(env) : std::string();
}

std::unique_ptr<OnlineSession> MakeOnlineSession(const Options& opt) {
    OnlineSettings s;
    s.relay = RelayAddress(opt.relay);
    s.name = PlayerName();
    s.loadout = [] { return EquippedLoadout(); };
    s.headless = opt.headless;
    s.autoplay = opt.autoplay;
    // As offline: a headless autoplay without --matches plays one duel and ends.
    s.matches = opt.matches == 0 && opt.autoplay && opt.headless ? 1 : opt.matches;
    if (opt.seedGiven) s.seed = opt.seed;
    // The record path is passed on only together with --online.
    if (!opt.online.empty()) s.record = opt.record;
    s.autoRoom = opt.online;
    return std::make_unique<OnlineSession>(std::move(s));
}

}  // namespace nockout
