#pragma once
// The menu scene's panel switcher: six panels, exactly one shown at a time, with overlays coming
// and going over them. Escape walks back: the top overlay first, then the panel, and on the main
// menu it asks before quitting.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace nk {
class PanelRegistry;
}

namespace nockout {

class ArmoryUI;

class PanelsController : public nk::Behaviour {
public:
    enum Index : int { kOutMenu = 0, kDailyReward = 1, kSettings = 2, kDailyMissions = 3, kArmory = 4, kCampaign = 5 };
    static constexpr int kPanelCount = 6;
    // The registry names of the six panels, in panel order.
    static constexpr std::array<const char*, kPanelCount> kPanelNames = {
        "main-menu", "daily-reward", "settings", "daily-missions", "armory", "campaign"};

    // A panel left empty here is looked up by its name in the registry (another layer builds it).
    std::array<nk::Handle<nk::Object>, kPanelCount> panels;
    nk::Handle<ArmoryUI> armory;
    const nk::PanelRegistry* registry = nullptr;
    // Shows the run-wide currency counters (the shop's); empty when the shop is not there.
    std::function<void()> showCurrency;
    // Opened once instead of the main menu's arrival step (the command line's --panel).
    std::string startPanel;
    // The main menu's arrival step, taken once when the scene starts.
    std::function<void()> onArrive;

    void ShowPanel(int i);
    void ShowPanel(nk::Object* panel);
    void ShowOutMenu() { ShowPanel(kOutMenu); }
    void ShowLoadout();
    void ShowCraft();
    [[nodiscard]] int CurrentPanel() const noexcept { return current_; }

    // Opens a named screen of the registry over the panels (shop, deal, ...). False, with a
    // warning, when nothing of that name exists.
    bool OpenOverlay(const std::string& name);

    // An overlay of the menu's own: Escape closes the most recent one still shown.
    void PushOverlay(nk::Object* overlay, std::function<void()> close);

    // Escape: closes the top overlay, else leaves the panel, else asks before quitting.
    void Back();
    // The quit question of the main menu (Escape there). Quitting ends the run.
    std::function<void()> askQuit;

    void Start() override;
    void Update() override;

private:
    void hide_all();
    struct Overlay {
        nk::Handle<nk::Object> object;
        std::function<void()> close;
    };
    std::vector<Overlay> overlays_;
    std::vector<std::string> registryOverlays_;  // opened through the registry, newest last
    int current_ = -1;
    int external_ = -1;  // the shown panel was opened through the registry
};

}  // namespace nockout
