/*
 * Staggers the entry of menu elements by starting their tweens one after another. Enabling a panel
 * puts its tweens back to the start; PanelAnimations then plays them itself, while MenuAnimation
 * plays only its title and leaves the two button waves to ShowButtons and ShowButtons2.
 */
#include "menus/menu_animation.h"

namespace nockout {

void HoldAtStart(nk::Tween* t) {
    if (!t) return;
    t->SetEnabled(true);
    t->PlayForward();
    t->ResetToBeginning();
    // Disabled so the start value holds; the waves later call PlayForward alone and count on it to
    // set the tween going.
    t->SetEnabled(false);
}

namespace {
void play(nk::Tween* t) {
    if (!t) return;
    t->ResetToBeginning();
    t->PlayForward();
}
}  // namespace

void MenuAnimation::OnEnable() {
    play(tittleAlpha.get());
    play(titleScaler.get());
    for (auto& t : tweeners) HoldAtStart(t.get());
    for (auto& t : tweeners2) HoldAtStart(t.get());
    if (nk::Object* o = objectDeal.get()) o->SetActive(false);
    if (nk::Object* o = objectTry.get()) o->SetActive(false);
}

void MenuAnimation::ShowButtons() { StartRoutine(ShowButtonWithDelays(0.2f)); }

void MenuAnimation::ShowButtons2() { StartRoutine(ShowButtonWithDelays2(0.1f)); }

nk::Routine MenuAnimation::ShowButtonWithDelays(float delay) {
    for (auto& h : tweeners) {
        if (nk::Tween* t = h.get()) t->PlayForward();
        co_await nk::wait(delay);
    }
}

nk::Routine MenuAnimation::ShowButtonWithDelays2(float delay) {
    for (auto& h : tweeners2) {
        if (nk::Tween* t = h.get()) t->PlayForward();
        co_await nk::wait(delay);
    }
    // Comes one delay after the last tween was started, whether or not it has finished: five
    // tweens at 0.1 s give about 0.5 s.
    if (onButtonsShown) onButtonsShown();
}

void MenuAnimation::ShowLightTodayDeal() {
    if (nk::Object* o = objectDeal.get()) o->SetActive(true);
}

void MenuAnimation::ShowLightTryFree() {
    if (nk::Object* o = objectTry.get()) o->SetActive(true);
}

void PanelAnimations::OnEnable() {
    for (auto& t : tweener) HoldAtStart(t.get());
    StartRoutine(play());
}

nk::Routine PanelAnimations::play() {
    for (auto& h : tweener) {
        if (nk::Tween* t = h.get()) t->PlayForward();
        // An empty handle still takes its delay, so the later tweens keep their timing.
        co_await nk::wait(delayTime);
    }
}

}  // namespace nockout
