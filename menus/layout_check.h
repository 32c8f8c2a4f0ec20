#pragma once
// The game's layout check: which pictures are frames (and where their borders run), and the list of
// every screen a person can reach, each opened from the command line for a look or a check.
#include <string>
#include <vector>

#include "platform/ui/layout_audit.h"

namespace nk {
class World;
}

namespace nockout {

// The frame pictures of the interface art: windows, insets, ribbons and button plates.
[[nodiscard]] nk::LayoutRules ScreenLayoutRules();

// One screen: a menu panel (scene "menu", panel set) or a match scene on one of its screens.
struct CheckedScreen {
    std::string scene, panel, screen;
    [[nodiscard]] std::string Name() const;
};
// Every panel of the menu's registry and every screen of every match scene.
[[nodiscard]] std::vector<CheckedScreen> EveryScreen();

// How long a screen is given to settle before it is checked: its opening moves, tweens and a
// match's first seconds (a won match's wheel spins for several).
[[nodiscard]] int SettleFrames(const CheckedScreen& s);

// Counts the frames a world has shown `scene` (loaded, nothing pending) and, once they reach
// `settle`, audits it: Frame answers true on the frame the audit ran, with its lines in `problems`.
class LayoutWatch {
public:
    LayoutWatch(std::string scene, int settle) : scene_(std::move(scene)), settle_(settle) {}
    bool Frame(nk::World& w);
    [[nodiscard]] const std::vector<std::string>& Problems() const noexcept { return problems_; }
    [[nodiscard]] bool Done() const noexcept { return done_; }

private:
    std::string scene_;
    int settle_ = 0, shown_ = 0;
    bool done_ = false;
    std::vector<std::string> problems_;
};

}  // namespace nockout
