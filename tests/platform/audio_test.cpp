#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/world.h"

using namespace nk;

namespace {

ClipRef Tone(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<size_t>(seconds * c->sampleRate), 0.25f);
    return c;
}

// Installs a device for one test and takes it away again.
struct UseDevice {
    std::unique_ptr<AudioDevice> device;
    explicit UseDevice(std::unique_ptr<AudioDevice> d) : device(std::move(d)) { set_audio(device.get()); }
    ~UseDevice() {
        device->StopAll();
        set_audio(nullptr);
    }
};

}  // namespace

TEST(Audio, FallsBackToASilentDeviceAndRecordsWhatPlays) {
    set_audio(nullptr);
    AudioDevice& fallback = audio();
    Voice v = fallback.Play(Tone("beep", 0.1f), 1, false);
    EXPECT_NE(v, 0);
    EXPECT_EQ(fallback.History().back(), "beep");
    EXPECT_EQ(fallback.Play(nullptr, 1, false), 0);
    fallback.StopAll();

    UseDevice use(make_null_audio());
    EXPECT_EQ(&audio(), use.device.get());
    audio().Play(Tone("a", 0.1f), 1, false);
    audio().Play(Tone("b", 0.1f), 1, false);
    EXPECT_EQ(use.device->History(), (std::vector<std::string>{"a", "b"}));
}

TEST(Audio, NullVoicesEndAfterTheirLengthUnlessLooping) {
    UseDevice use(make_null_audio());
    AudioDevice& d = audio();
    Voice once = d.Play(Tone("short", 0.005f), 1, false);
    Voice loop = d.Play(Tone("loop", 0.005f), 1, true);
    Voice held = d.Play(Tone("long", 30), 1, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(d.IsPlaying(once));
    EXPECT_TRUE(d.IsPlaying(loop));
    EXPECT_TRUE(d.IsPlaying(held));
    d.Stop(held);
    EXPECT_FALSE(d.IsPlaying(held));
    EXPECT_FALSE(d.IsPlaying(0));
}

// The start-up sound workers run every job once, in the order queued, and stopping drops what
// has not begun.
TEST(Audio, ClipWorkersRunJobsInOrderAndStopCleanly) {
    std::mutex m;
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i)
        MakeClipsInBackground([&, i] {
            std::lock_guard<std::mutex> lock(m);
            ran.push_back(i);
        }, 1);
    for (int waits = 0; ClipJobsLeft() > 0 && waits < 10000; ++waits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StopClipWorkers();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));

    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    MakeClipsInBackground([&] {
        ++started;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, 1);
    MakeClipsInBackground([&] { ++started; }, 1);
    while (started == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread stopper([] { StopClipWorkers(); });  // waits for the running job only
    // Released once the stop has dropped the job not begun (a fixed sleep lost that race under load).
    while (ClipJobsLeft() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    release = true;
    stopper.join();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ClipJobsLeft(), 0);
}

// Without workers (a browser page) the jobs run between frames: a stepped job a step at a time,
// its next step before the next job, for as long as each call is given and at least one step.
TEST(Audio, StepsOfClipJobsRunBetweenFramesInOrder) {
    StopClipWorkers();  // no worker threads from earlier tests
    std::vector<std::string> ran;
    MakeClipsInSteps([&, i = 0]() mutable {
        ran.push_back("a" + std::to_string(i));
        return ++i < 3;
    }, 0);
    MakeClipsInBackground([&] { ran.push_back("b"); }, 0);
    EXPECT_EQ(ClipJobsLeft(), 2);
    EXPECT_TRUE(RunClipJob(0));
    EXPECT_EQ(ran, (std::vector<std::string>{"a0"}));
    EXPECT_EQ(ClipJobsLeft(), 2);
    EXPECT_TRUE(RunClipJob(0));
    EXPECT_EQ(ran, (std::vector<std::string>{"a0", "a1"}));
    EXPECT_TRUE(RunClipJob(60));
    EXPECT_EQ(ran, (std::vector<std::string>{"a0", "a1", "a2", "b"}));
    EXPECT_EQ(ClipJobsLeft(), 0);
    EXPECT_FALSE(RunClipJob(60));

    // Steps of at least 5 ms: a 12 ms slice ends after the third at most.
    int steps = 0;
    MakeClipsInSteps([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ++steps < 100;
    }, 0);
    EXPECT_TRUE(RunClipJob(0.012));
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 3);
    StopClipWorkers();  // drops the rest
    EXPECT_EQ(ClipJobsLeft(), 0);
    EXPECT_FALSE(RunClipJob(60));

    // A worker runs every step of a job back to back.
    std::atomic<int> onWorker{0};
    MakeClipsInSteps([&] { return ++onWorker < 5; }, 1);
    for (int waits = 0; ClipJobsLeft() > 0 && waits < 10000; ++waits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(onWorker, 5);
    EXPECT_FALSE(RunClipJob(60));  // the worker takes the jobs, not the frame
    StopClipWorkers();
}

TEST(Audio, TheSilentDeviceIsNotAudible) {
    EXPECT_FALSE(make_null_audio()->Audible());
}

TEST(AudioSource, PlaysStopsAndFollowsItsObject) {
    UseDevice use(make_null_audio());
    World w;
    Object* o = w.Create("speaker");
    auto* src = o->Add<AudioSource>();
    src->clip = Tone("music", 30);
    src->loop = true;
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    src->Play();  // again: restarts, one voice only
    EXPECT_TRUE(src->IsPlaying());
    src->PlayOneShot(Tone("hit", 0.1f), 0.5f);  // does not replace the clip
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(use.device->History(), (std::vector<std::string>{"music", "music", "hit"}));

    o->SetActive(false);  // a deactivated source falls silent
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    src->clip = nullptr;
    src->Play();  // no clip: nothing
    EXPECT_FALSE(src->IsPlaying());
}

// SDL2_mixer on SDL's dummy driver: everything works, nothing is heard.
TEST(SdlAudio, PlaysOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UseDevice use(make_sdl_audio());
    Voice v = audio().Play(Tone("tone", 5), 0.5f, false);
    ASSERT_NE(v, 0);
    EXPECT_TRUE(audio().IsPlaying(v));
    audio().SetVolume(v, 0.1f);
    // More voices than channels still play.
    std::vector<Voice> many;
    // The first of them loops, so a slow machine cannot let it end before it is asked about.
    for (int i = 0; i < 40; ++i) many.push_back(audio().Play(Tone("tone", 5), 0.1f, i == 0));
    for (Voice m : many) EXPECT_NE(m, 0);
    EXPECT_TRUE(audio().IsPlaying(many.back()));
    audio().Stop(v);
    EXPECT_FALSE(audio().IsPlaying(v));
    EXPECT_TRUE(audio().IsPlaying(many.front()));
    audio().StopAll();
    EXPECT_FALSE(audio().IsPlaying(many.back()));
}
