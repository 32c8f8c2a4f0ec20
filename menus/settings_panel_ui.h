#pragma once
// The settings panel: sound, music, language and blood, each a button that cycles its value. A
// change is written to the profile at once, so it holds for the rest of the run and the next one.
#include <optional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/widget.h"

namespace nockout {

class PanelsController;

[[nodiscard]] std::string SoundLabel(int sound);
[[nodiscard]] std::string MusicLabel(int music);
[[nodiscard]] std::string LanguageLabel();
// None for a value outside 0 to 2 (the label keeps what it showed).
[[nodiscard]] std::optional<std::string> BloodLabel(int blood);

class SettingsPanelUI : public nk::Behaviour {
public:
    nk::Handle<PanelsController> controller;
    nk::Handle<nk::Label> lbSound, lbMusic, lbLanguage, lbBlood;

    void Sound();
    void Music();
    void Language();
    void Blood();
    void Close();
    // The four labels from the profile.
    void Refresh();

    void OnEnable() override { Refresh(); }
};

}  // namespace nockout
