#pragma once
// The command line of the nockout executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nockout {

struct Options {
    bool headless = false;
    bool verbose = false;  // echo the debug and info lines of the log too
    std::string exportIcon;  // write the icon PNG here, then exit
    std::string exportPages;  // paint every picture's pages into this folder, then exit
    std::string pagesBuild;   // the build those pages are for (--pages-build)
    long frames = -1;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string scene;
    std::string dataDir;
    std::string screenshot;
    int width = 1280, height = 720;
    bool autoplay = false;
    bool autoplayProgress = false;   // --autoplay-progress: autoplay that spends between matches
    bool versusComputer = false;
    int matches = 0;
    double hangSeconds = 10800;  // --hang-after: the watchdog of autoplayed matches
    bool debugView = false;
    std::string ads = "normal";      // normal, instant or off
    std::string remoteConfig;        // address of the remote settings (else $NOCKOUT_REMOTE_CONFIG)
    bool devShortcuts = false;       // the destructive development keys (Space resets the profile)
    // --level W-L: world and level as the campaign map counts them (from 1); 0 when not given.
    int levelWorld = 0, levelIndex = 0;
    bool help = false;
    std::string panel;  // with the menu scene: open this panel or overlay first
    std::string matchScreen;  // with a match scene: open the match on this screen (MatchScreens)
    bool layoutCheck = false; // settle the first screen, check its layout, print the problems, exit 1 on any
    std::string exportSounds;  // write every sound as WAV files into this folder, then exit
    std::string record, replay;     // --record FILE / --replay FILE
    std::string online;             // --online create|CODE
    std::string relay;              // --relay URL (else $NOCKOUT_RELAY)
    int simulate = 0;               // --simulate N duels
    std::string csv, ranks, levels; // the simulator's table and its grid
    std::string frameStats;         // --frame-stats FILE: one CSV line of timings per frame
    int workers = 0;                // the simulator's processes (0: every core)
};

// Parses argv; returns an error text for a bad command line.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& out);
extern const char* kUsage;

}  // namespace nockout
