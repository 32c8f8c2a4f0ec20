/*
 * Turns the profile's settings into label texts and steps them on a click. Each handler writes the
 * new value to PlayerData and then redoes its own label, while Refresh redoes all four when the
 * panel is enabled.
 */
#include "menus/settings_panel_ui.h"

#include "data/player_data.h"
#include "menus/panels_controller.h"

namespace nockout {

// Only 1 reads as ON; the hex value in brackets colours the word after it.
std::string SoundLabel(int sound) { return sound == 1 ? "Sound: [3EBF00FF]ON" : "Sound: [BF0000FF]OFF"; }
std::string MusicLabel(int music) { return music == 1 ? "Music: [3EBF00FF]ON" : "Music: [BF0000FF]OFF"; }
std::string LanguageLabel() { return "Language: [00DCF0FF]EN"; }

std::optional<std::string> BloodLabel(int blood) {
    switch (blood) {
        case 0: return "Blood: LOW";
        case 1: return "Blood: MEDIUM";
        case 2: return "Blood: HIGH";
        default: return std::nullopt;
    }
}

namespace {
void set(const nk::Handle<nk::Label>& l, const std::string& text) {
    if (nk::Label* label = l.get()) label->text = text;
}
}  // namespace

void SettingsPanelUI::Refresh() {
    set(lbSound, SoundLabel(PlayerData::Sound()));
    set(lbMusic, MusicLabel(PlayerData::Music()));
    set(lbLanguage, LanguageLabel());
    if (auto b = BloodLabel(PlayerData::Blood())) set(lbBlood, *b);
}

void SettingsPanelUI::Sound() {
    PlayerData::SetSound(PlayerData::Sound() == 0 ? 1 : 0);
    set(lbSound, SoundLabel(PlayerData::Sound()));
}

void SettingsPanelUI::Music() {
    PlayerData::SetMusic(PlayerData::Music() == 0 ? 1 : 0);
    set(lbMusic, MusicLabel(PlayerData::Music()));
}

void SettingsPanelUI::Language() {
    // The label is fixed to EN, so there is nothing to cycle through and 0 is stored.
    PlayerData::SetLanguage(0);
    set(lbLanguage, LanguageLabel());
}

void SettingsPanelUI::Blood() {
    int b = PlayerData::Blood() + 1;
    // Runs 0, 1, 2 and back to 0: after 2, b is 3 and wraps.
    if (b >= 3) b = 0;
    PlayerData::SetBlood(b);
    if (auto l = BloodLabel(b)) set(lbBlood, *l);
}

void SettingsPanelUI::Close() {
    // 0 is PanelsController::kOutMenu, the main menu.
    if (PanelsController* p = controller.get()) p->ShowPanel(0);
}

}  // namespace nockout
