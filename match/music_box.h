#pragma once
// A playlist player for scenes that carry one: the clips follow one another in order, wrapping
// around, while music is on.
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"

namespace nockout {

class MusicBox : public nk::Behaviour {
public:
    static constexpr float kVolume = 0.35f;

    nk::Handle<nk::AudioSource> musicSource;
    std::vector<nk::ClipRef> clips;
    int32_t currentIndex = 0;

    void PlayMusic(int32_t index);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnMusicChange(bool on);
    nk::Subscription sub_ = 0;
    bool subscribed_ = false;
};

}  // namespace nockout
