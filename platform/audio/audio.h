#pragma once
// Audio behind one interface: a null back end for tests and headless runs, SDL2_mixer for play.
// Clips are sample buffers made at start-up (synthesised; the game ships no recordings).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

namespace nk {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    [[nodiscard]] float Length() const { return sampleRate ? samples.size() / float(sampleRate) : 0; }
};
using ClipRef = std::shared_ptr<const AudioClip>;

using Voice = int;  // a playing sound; 0 is none

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual Voice Play(const ClipRef& clip, float volume, bool loop) = 0;
    virtual void Stop(Voice v) = 0;
    virtual void SetVolume(Voice v, float volume) = 0;
    [[nodiscard]] virtual bool IsPlaying(Voice v) const = 0;
    virtual void StopAll() = 0;
    // What was asked of the device (tests read it): clip names in play order.
    [[nodiscard]] virtual const std::vector<std::string>& History() const = 0;
    // False for the silent device: nobody hears its clips, so there is no need to make them.
    [[nodiscard]] virtual bool Audible() const { return true; }
    // A device that opens when it is first used (a browser page's) opens now.
    virtual void Prepare() {}
};

std::unique_ptr<AudioDevice> make_null_audio();
// Opens SDL2_mixer; on failure logs a warning and returns the null device.
std::unique_ptr<AudioDevice> make_sdl_audio();

AudioDevice& audio();
void set_audio(AudioDevice* d) noexcept;

// Clips made off the game thread at start-up.
//   In:    jobs that make clips (each one keeps what it made where the game finds it), queued in
//          the order the game will first need them.
//          A job may come in steps: `step` makes a little of it and returns true while more is
//          left.
//   State: the queue; up to `threads` workers, started by the first job (none when `threads`
//          is 0, and never in a browser page: RunClipJob then runs the jobs).
//   Out:   every job run once, in queue order, on a worker (a stepped job's steps back to back);
//          a job asked for before a worker got to it is waited for or finished by whoever made
//          it thread-safe (the clip tables themselves). StopClipWorkers drops the jobs not begun
//          and waits for the job or step running (at exit).
void MakeClipsInBackground(std::function<void()> job, int threads = 2);
void MakeClipsInSteps(std::function<bool()> step, int threads = 2);
void StopClipWorkers();
// Where there are no worker threads (a browser page): runs queued jobs and steps on the calling
// thread, between two frames, until `seconds` have passed (at least one step); a stepped job
// goes on at its next step on the next call. False when nothing was waiting.
bool RunClipJob(double seconds = 0);
// Jobs still queued or running (tests and benchmarks).
[[nodiscard]] int ClipJobsLeft();

// A sound source on an object: a clip, a volume, looping, play and stop, one-shots.
class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    void Play();
    void Stop();
    void PlayOneShot(const ClipRef& c, float volumeScale = 1.0f);
    [[nodiscard]] bool IsPlaying() const;
    void SetVolume(float v);

protected:
    void OnAttach() override;
    void OnDetach() override;
    void OnActivityChanged(bool active) override;

private:
    Voice voice_ = 0;
};

}  // namespace nk
