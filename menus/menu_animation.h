#pragma once
// Entry animations: the main menu's title and its two waves of buttons with the highlights of
// the day's offers, and the staged entry of any panel that wants one.
#include <functional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/tween.h"

namespace nockout {

class MenuAnimation : public nk::Behaviour {
public:
    nk::Handle<nk::Tween> tittleAlpha, titleScaler;
    std::vector<nk::Handle<nk::Tween>> tweeners, tweeners2;
    nk::Handle<nk::Object> objectDeal, objectTry;
    // Runs when the second wave has been shown (the menu lights the offers that wait).
    std::function<void()> onButtonsShown;

    void ShowButtons();
    void ShowButtons2();
    nk::Routine ShowButtonWithDelays(float delay);
    nk::Routine ShowButtonWithDelays2(float delay);
    void ShowLightTodayDeal();
    void ShowLightTryFree();

    void OnEnable() override;
};

class PanelAnimations : public nk::Behaviour {
public:
    std::vector<nk::Handle<nk::Tween>> tweener;
    float delayTime = 0.08f;

    void OnEnable() override;

private:
    nk::Routine play();
};

// Resets a tween to its start and holds it there until it is played.
void HoldAtStart(nk::Tween* t);

}  // namespace nockout
