#include "platform/audio/audio.h"

#include "platform/core/log.h"

namespace nk {

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    voice_ = audio().Play(clip, volume, loop);
    if (loop) log_debug("sound: " + clip->name + " plays");  // the music, when it starts
}

void AudioSource::Stop() {
    if (voice_) audio().Stop(voice_);
    voice_ = 0;
}

void AudioSource::PlayOneShot(const ClipRef& c, float volumeScale) {
    if (!c) return;
    // One-shots are not tracked: they finish on their own and overlap freely.
    audio().Play(c, volume * volumeScale, false);
}

bool AudioSource::IsPlaying() const { return voice_ && audio().IsPlaying(voice_); }

void AudioSource::SetVolume(float v) {
    volume = v;
    if (voice_) audio().SetVolume(voice_, v);
}

void AudioSource::OnAttach() {
    if (playOnAwake && clip && IsActiveAndEnabled()) Play();
}

void AudioSource::OnDetach() { Stop(); }

void AudioSource::OnActivityChanged(bool active) {
    if (!active) Stop();
    else if (playOnAwake && clip) Play();
}

}  // namespace nk
