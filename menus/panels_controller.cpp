/*
 * Keeps one of six panels on the menu scene and decides what Escape leaves next. Showing a panel
 * first finds out where it comes from, an object held here or an entry of the registry, and only
 * then hides the rest. Start shows the main menu and goes on to either the start panel or the
 * arrival step; Update polls for Escape and for a registry panel that closed itself. Two lists,
 * the menu's own overlays and the names opened through the registry, give Back its newest-first
 * order.
 */
#include "menus/panels_controller.h"

#include <algorithm>

#include "menus/armory_ui.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/panel_registry.h"

namespace nockout {

void PanelsController::hide_all() {
    // The menu's own overlays belong to the panel they were opened over.
    for (Overlay& o : overlays_)
        if (nk::Object* obj = o.object.get()) obj->SetActive(false);
    // Dropped without running the close callbacks: on a panel change the overlays are just hidden.
    overlays_.clear();
    for (auto& p : panels)
        if (nk::Object* o = p.get()) o->SetActive(false);
    // A registry panel has no object here to hide, so its entry has to close it.
    if (external_ >= 0 && registry) {
        if (const nk::PanelEntry* e = registry->Find(kPanelNames[static_cast<size_t>(external_)]); e && e->close)
            e->close(GetWorld());
    }
    external_ = -1;
}

void PanelsController::ShowPanel(int i) {
    if (i < 0 || i >= kPanelCount) {
        nk::log_warning("menu: no panel " + std::to_string(i));
        return;
    }
    // The registry is asked only when the handle gives no object.
    nk::Object* own = panels[static_cast<size_t>(i)].get();
    const nk::PanelEntry* entry = (!own && registry) ? registry->Find(kPanelNames[static_cast<size_t>(i)]) : nullptr;
    if (!own && !entry) {
        nk::log_warning(std::string("menu: the ") + kPanelNames[static_cast<size_t>(i)] +
                        " panel is not part of this build; staying where we are");
        return;
    }
    // Comes after the lookup, so a panel that does not exist leaves the present one on screen.
    hide_all();
    current_ = i;
    if (own) {
        own->SetActive(true);
        return;
    }
    // Set after hide_all, which resets it to -1; from here on Update watches this entry.
    external_ = i;
    entry->open(GetWorld());
    if (!entry->isOpen)
        nk::log_warning(std::string("menu: the ") + entry->name +
                        " panel does not tell when it closes; Escape brings the main menu back");
}

void PanelsController::ShowPanel(nk::Object* panel) {
    for (int i = 0; i < kPanelCount; ++i)
        if (panels[static_cast<size_t>(i)].get() == panel) {
            ShowPanel(i);
            return;
        }
    // Not one of the six: current_ becomes -1, and from there Back leads to the main menu.
    hide_all();
    current_ = -1;
    if (panel) panel->SetActive(true);
}

void PanelsController::ShowLoadout() {
    if (ArmoryUI* a = armory.get()) a->ShowLoadOut(false);
}

void PanelsController::ShowCraft() {
    if (ArmoryUI* a = armory.get()) a->ShowCraft();
}

bool PanelsController::OpenOverlay(const std::string& name) {
    const nk::PanelEntry* e = registry ? registry->Find(name) : nullptr;
    if (!e) {
        nk::log_warning("menu: no screen named \"" + name + "\" in this build");
        return false;
    }
    e->open(GetWorld());
    // Reopening moves the name to the end, so it is held once and counts as the newest.
    std::erase(registryOverlays_, name);
    registryOverlays_.push_back(name);
    return true;
}

void PanelsController::PushOverlay(nk::Object* overlay, std::function<void()> close) {
    if (!overlay) return;
    // Also sweeps out entries whose object is gone; pushing an overlay again moves it to the top
    // with its new callback.
    std::erase_if(overlays_, [&](const Overlay& o) { return o.object.get() == overlay || !o.object.get(); });
    overlays_.push_back({nk::Handle<nk::Object>(overlay), std::move(close)});
}

void PanelsController::Back() {
    nk::World& w = GetWorld();
    // The menu's own overlays, newest first.
    while (!overlays_.empty()) {
        // Copied and popped before the callback runs, so a close that changes the list cannot
        // disturb the entry in use.
        Overlay top = overlays_.back();
        overlays_.pop_back();
        nk::Object* o = top.object.get();
        // An overlay that was hidden some other way does not use up the key press.
        if (!o || !o->ActiveInHierarchy()) continue;
        if (top.close) top.close();
        else o->SetActive(false);
        return;
    }
    // Screens of other layers over the panels: the ones the menu opened, newest first, then any
    // other that is open (the energy panel a match start asked for, a chest being opened).
    if (registry) {
        std::vector<const nk::PanelEntry*> order;
        for (auto it = registryOverlays_.rbegin(); it != registryOverlays_.rend(); ++it)
            if (const nk::PanelEntry* e = registry->Find(*it)) order.push_back(e);
        for (const nk::PanelEntry& e : registry->Entries())
            if (std::find(order.begin(), order.end(), &e) == order.end()) order.push_back(&e);
        for (const nk::PanelEntry* e : order) {
            if (!e->isOpen || !e->isOpen(w)) continue;
            // The shown panel is not an overlay: the steps below leave it, and hide_all then
            // closes it.
            if (external_ >= 0 && e->name == kPanelNames[static_cast<size_t>(external_)]) continue;
            std::erase(registryOverlays_, e->name);
            if (e->close) e->close(w);
            else nk::log_warning("menu: the " + e->name + " screen cannot be closed from the keyboard");
            return;
        }
    }
    if (current_ == kOutMenu) {
        if (askQuit) askQuit();
        return;
    }
    if (current_ == kArmory) {
        if (ArmoryUI* a = armory.get()) {
            a->BackToMenu();
            return;
        }
    }
    ShowOutMenu();
}

void PanelsController::Start() {
    GetWorld().Time().timeScale = 1;
    ShowPanel(kOutMenu);
    if (showCurrency) showCurrency();
    else nk::log_warning("menu: the shop's currency counters are not part of this build");
    if (!startPanel.empty()) {
        // Opened directly through its entry, so current_ stays on the main menu and Back finds the
        // screen by its isOpen. The name is used up whether or not it was found, and the arrival
        // step is left out.
        const nk::PanelEntry* e = registry ? registry->Find(startPanel) : nullptr;
        if (e) e->open(GetWorld());
        else nk::log_warning("menu: no panel named \"" + startPanel + "\"");
        startPanel.clear();
        return;
    }
    if (onArrive) onArrive();
}

void PanelsController::Update() {
    nk::World& w = GetWorld();
    if (w.GetInput().KeyDown(nk::Key::Escape)) Back();
    // A panel another layer built closed itself: back to the main menu.
    if (external_ >= 0 && registry) {
        const nk::PanelEntry* e = registry->Find(kPanelNames[static_cast<size_t>(external_)]);
        if (e && e->isOpen && !e->isOpen(w)) {
            // Cleared first, so hide_all does not close a panel that has already closed.
            external_ = -1;
            ShowOutMenu();
        }
    }
}

}  // namespace nockout
