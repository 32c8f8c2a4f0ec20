#pragma once
// The reward wheel after a won campaign or survival match: ten reward slots, a marker that runs
// around them, slows and stops on one. Once per wheel a rewarded video spins again for a second,
// different slot. The continue button grants what was won and closes the wheel.
#include <array>
#include <string>
#include <vector>

#include "data/types.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"
#include "platform/ui/widget.h"
#include "progression/chests.h"

namespace nockout {

class GameData;

// One slot of the wheel: its background, picture and amount, revealed by an alpha tween.
class SpinSlotTile : public nk::Behaviour {
public:
    nk::Handle<nk::UiSprite> background, icon;
    nk::Handle<nk::Label> amount;
    nk::Handle<nk::Tween> reveal;
    bool ticked = false;

    void SetItem(const ChestReward& r);
    // Marks the slot won: its background turns white at half opacity.
    void TickIt();
};

class VictorySpinUI : public nk::Behaviour {
public:
    static constexpr int kSlots = 10;
    // The height of the buttons' row on a wide and on an upright window.
    static constexpr float kButtonsY = -318, kButtonsYTall = -450;
    // The wheel of the battle scene; the settlements open it through ShowVictorySpin.
    static inline thread_local nk::Handle<VictorySpinUI> instance;

    std::array<ChestReward, kSlots> cRewards{};
    std::vector<nk::Handle<SpinSlotTile>> items;
    nk::Handle<nk::Object> choose;
    nk::Handle<nk::Tween> chooseFlash;
    nk::Handle<nk::Tween> SpinAgain, Continue;
    int prize1 = -1, prize2 = -1;
    // Where the marker stands (-1 before the first step).
    int position = -1;

    // `ShopUI.ShowVictorySpin(level)`: activates the wheel and fills it.
    static void ShowVictorySpin(int level);
    // The ten rewards of a difficulty index (the tables pick the items).
    [[nodiscard]] static std::array<ChestReward, kSlots> BuildRewards(int level, const GameData& data);
    // Adds a reward to the profile or the inventory.
    static void Grant(const ChestReward& r);

    void SetVictorySpin(int level);
    void WatchVideoSpinAgain();
    void CloseSpin();
    void Spin(float waitBefore);

    // The continue button is up (the autopilot presses it then).
    [[nodiscard]] bool ContinueShown() const;
    [[nodiscard]] bool SpinAgainShown() const;
    // CONTINUE beside SPIN AGAIN, or alone in the middle of the row.
    void PlaceContinue(bool alone);
    // The marker over a slot (none before the first step).
    void MoveChooseTo(int slot);

private:
    nk::Routine showSpinSlot();
    nk::Routine cSpin(float waitBefore);
    static void Reveal(nk::Tween* t, bool on);
};

// Builds the wheel's panel (hidden) under the canvas and makes it the scene's wheel.
VictorySpinUI* BuildVictorySpin(nk::World& w, nk::Object* canvas);

}  // namespace nockout
