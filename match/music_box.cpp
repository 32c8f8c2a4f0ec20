/*
 * Plays the clips one at a time through the AudioSource on its own object, beginning at a random
 * one. PlayMusic makes every start: Update calls it with the next index once the source falls
 * silent, and the music event either calls it or stops the source. Update checks the setting as
 * well, or a source stopped by the player would start again on the next frame.
 */
#include "match/music_box.h"

#include "data/player_data.h"
#include "platform/core/random.h"

namespace nockout {

void MusicBox::Start() {
    musicSource = GetObject().Get<nk::AudioSource>();
    sub_ = PlayerData::OnMusicChange.Subscribe([this](bool on) { OnMusicChange(on); });
    subscribed_ = true;
    if (PlayerData::Music() == 1 && !clips.empty()) PlayMusic(nk::rng().Range(0, static_cast<int>(clips.size())));
}

void MusicBox::OnDestroy() {
    if (subscribed_) PlayerData::OnMusicChange.Unsubscribe(sub_);
}

void MusicBox::PlayMusic(int32_t index) {
    nk::AudioSource* src = musicSource.get();
    if (!src || clips.empty()) return;
    currentIndex = index;
    // The double modulo also wraps negative indices: with 3 clips, -1 gives -1 + 3 = 2, and 3
    // gives 0.
    const auto i = static_cast<size_t>(((index % static_cast<int32_t>(clips.size())) + static_cast<int32_t>(clips.size())) %
                                       static_cast<int32_t>(clips.size()));
    // Update waits for the source to fall silent, so a looping clip would hold the playlist on
    // itself.
    src->loop = false;
    src->Stop();
    src->clip = clips[i];
    src->volume = kVolume;
    if (src->clip) src->Play();
}

void MusicBox::Update() {
    nk::AudioSource* src = musicSource.get();
    if (!src || clips.empty() || src->IsPlaying() || PlayerData::Music() != 1) return;
    currentIndex = (currentIndex + 1) % static_cast<int32_t>(clips.size());
    PlayMusic(currentIndex);
}

void MusicBox::OnMusicChange(bool on) {
    nk::AudioSource* src = musicSource.get();
    if (!src) return;
    if (!on) {
        src->Stop();
        return;
    }
    if (!clips.empty()) PlayMusic(nk::rng().Range(0, static_cast<int>(clips.size())));
}

}  // namespace nockout
