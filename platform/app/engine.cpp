#include "platform/app/engine.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>

#include "platform/app/browser.h"
#endif

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/atlas.h"
#include "platform/render/particles.h"
#include "platform/store/settings_store.h"

namespace nk {

namespace {

// After the first frame and after the first with every start-up picture: when (in seconds since
// the epoch, which a script timing the start from outside compares with its own clock) and the
// peak resident memory so far.
void report_frame(const char* what) {
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    long peakKiB = -1;
#ifdef __EMSCRIPTEN__
    // The wasm memory only grows, so its size is the peak.
    peakKiB = static_cast<long>(emscripten_get_heap_size() / 1024);
#else
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmHWM:") {
            status >> peakKiB;
            break;
        }
        std::getline(status, key);
    }
#endif
    char line[128];
    std::snprintf(line, sizeof line, "engine: %s shown at %.4f s, peak resident %ld KiB", what, now, peakKiB);
    log_info(line);
}

}  // namespace

namespace {
thread_local Engine* g_current = nullptr;  // the engine running on this thread, if any
#ifdef __EMSCRIPTEN__
constexpr const char* kShippedPagesDir = "/pages";
#endif
}

Engine* Engine::Current() { return g_current; }

// The times of the world's frames: for the overlay (this frame, the slowest of the last second,
// the physics steps) and, when asked for, one CSV line each.
struct Engine::FrameTimes {
    std::ofstream csv;
    std::deque<std::pair<double, double>> lastSecond;  // (when it began, seconds; its length, ms)
    double frameMs = 0, slowestMs = 0;
    long steps = 0;
    bool haveStart = false;
    std::chrono::steady_clock::time_point lastStart;

    // One frame: when it began, how long its update, drawing and presenting took, its steps.
    void Add(long frame, std::chrono::steady_clock::time_point start, double updateMs, double drawMs,
             double presentMs, long stepCount) {
        const double now = std::chrono::duration<double>(start.time_since_epoch()).count();
        // A frame lasts from its start to the next one's: what the player sees between pictures.
        frameMs = haveStart ? std::chrono::duration<double, std::milli>(start - lastStart).count()
                            : updateMs + drawMs + presentMs;
        lastStart = start;
        haveStart = true;
        steps = stepCount;
        lastSecond.emplace_back(now, frameMs);
        while (lastSecond.front().first < now - 1.0) lastSecond.pop_front();
        slowestMs = 0;
        for (auto& [when, ms] : lastSecond) slowestMs = std::max(slowestMs, ms);
        if (csv.is_open()) {
            char line[128];
            std::snprintf(line, sizeof line, "%ld,%.3f,%.3f,%.3f,%ld\n", frame, updateMs, drawMs, presentMs, stepCount);
            // A line at a time, so a page reading the file mid-run (or a killed run) has every frame.
            csv << line << std::flush;
        }
    }
    // fill: the pixels the frame shaded over the window's (0 when not counted).
    [[nodiscard]] std::vector<std::string> Lines(double fill) const {
        char a[64], b[64], c[64], d[64];
        std::snprintf(a, sizeof a, "frame %.1f ms", frameMs);
        std::snprintf(b, sizeof b, "slowest in 1 s %.1f ms", slowestMs);
        std::snprintf(c, sizeof c, "physics steps %ld", steps);
        if (fill <= 0) return {a, b, c};
        std::snprintf(d, sizeof d, "fill %.2fx the window", fill);
        return {a, b, c, d};
    }
};

void Engine::AfterFirstFrame(std::function<void()> work) {
    if (firstShown_) work();
    else afterFirst_.push_back(std::move(work));
}

void Engine::firstFrameShown() {
    if (firstShown_) return;
    firstShown_ = true;
    if (!renderer_->Headless()) report_frame("first frame");
    auto work = std::move(afterFirst_);
    afterFirst_.clear();
    for (auto& w : work) w();
}

bool Engine::Open(const EngineConfig& config, std::string& error) {
    config_ = config;
    times_ = std::make_shared<FrameTimes>();
    if (!config.frameStats.empty()) {
        times_->csv.open(config.frameStats, std::ios::trunc);
        if (!times_->csv) {
            error = "cannot write the frame timings to " + config.frameStats.string();
            frameStatsFailed_ = true;
            return false;
        }
        times_->csv << "frame,update_ms,draw_ms,present_ms,physics_steps\n";
    }
    if (!config.headless && atlas().cacheDir.empty()) atlas().cacheDir = default_cache_dir();
#ifdef __EMSCRIPTEN__
    // The page comes with the pictures' pages painted when it was built (scripts/web): a phone
    // reads them instead of painting every picture in the page. They download beside the game,
    // so the loading panel shows first and the atlas waits for them. It waits for the browser's
    // storage too, where it keeps the pages it paints: nothing is read or written there before
    // the storage has been read.
    if (atlas().shippedDir.empty()) {
        atlas().shippedDir = kShippedPagesDir;
        browser::PlaceShippedPages(kShippedPagesDir);
        atlas().shippedPending = [] { return browser::ShippedPagesPending() || browser::StoragePending(); };
    }
#endif
    // Without a display nothing else is opened: the player gets one line, not the sound
    // device's complaints as well.
    if (!config.headless && !open_display(error)) return false;
    // The sound device first: the sounds can then be made while the window opens.
    audio_ = config.headless ? make_null_audio() : make_sdl_audio();
    if (config.onAudioOpen) config.onAudioOpen(audio_->Audible());
    if (config.headless) {
        renderer_ = make_null_renderer({float(config.window.width), float(config.window.height)});
    } else {
        renderer_ = make_sdl_renderer(config.window, error);
        if (!renderer_) return false;
    }
    set_audio(audio_.get());
    g_current = this;
    return true;
}

void Engine::CaptureAfterDraw(std::filesystem::path file, bool jpg, std::function<void(bool)> done) {
    captures_.push_back({std::move(file), jpg, std::move(done)});
}

void Engine::Begin() {
    renderer_->Preload();
    last_ = std::chrono::steady_clock::now();
}

// One frame of the run.
// In:    the events waiting since the last frame, the time since it, the world.
// State: the frame count, the start-up frames (which do not count towards a frame limit), the
//        time the last frame began (last_), the pause the frame asks for after it (pace_).
// Out:   one frame drawn and shown: either the engine's loading bar while the world waits for its
//        start-up pictures, or a frame of the world. False once the run is over: the window was
//        closed, the frame count was reached (the screenshot taken) or Quit was asked.
bool Engine::Step(World& world) {
    using clock = std::chrono::steady_clock;
    pace_ = PaceKind::None;
    if (quit_) return false;
    if (firstShown_ && framesAfterFirst_++ == 0) {
        // The first frame is out: the sound device opens now (a browser page's takes a moment).
        audio_->Prepare();
    }
    const double frameSeconds = 1.0 / config_.targetFps;
    if (!renderer_->PumpEvents(world.GetInput())) return false;
    // F3 is the engine's own: the game (and a recording) never sees it.
    if (world.GetInput().TakeKey(Key::F3)) showFrameStats = !showFrameStats;
    if (holdWorldWhileLoading && renderer_->StartupProgress() < 1.0f) {
        // The engine's own loading bar: the world waits, the frame count stands.
        renderer_->Draw(world);
        bool lastFrame = config_.frames >= 0 && frame_ >= config_.frames;
        if (lastFrame && !config_.screenshot.empty() && !renderer_->SavePNG(config_.screenshot)) exitCode_ = 1;
        renderer_->Present();
        firstFrameShown();
        if (lastFrame) return false;
        pace_ = PaceKind::Loading;
        return true;
    }
    // Frames shown while the start-up pictures are still coming do not count towards the
    // frame limit (a screenshot shows the game, not its loading panel), except a limit of 0.
    const bool startingUp = renderer_->StartupProgress() < 1.0f;
    float dt;
    if (renderer_->Headless() || !config_.screenshot.empty()) {
        dt = static_cast<float>(frameSeconds);  // reproducible: every frame is exactly 1/60 s
    } else {
        auto now = clock::now();
        dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
    }
    if (beforeFrame) dt = beforeFrame(world, dt);
    if (quit_) return false;
    if (dt < 0) {
        // The world waits this frame (an online duel waiting for the other player's inputs): it
        // is drawn as it stands and runs nothing, so the frame count stands too.
        renderer_->Draw(world);
        renderer_->Present();
        if (renderer_->Headless()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        else if (config_.screenshot.empty()) pace_ = PaceKind::Frame;
        return true;
    }
    const auto frameStart = clock::now();
    const long stepsBefore = world.Time().stepCount;
    world.Frame(dt);
    if (onFrame) onFrame(world);
    SimulateParticles(world);
    const auto updated = clock::now();
    renderer_->Draw(world);
    for (auto& c : std::exchange(captures_, {})) {
        const bool ok = c.jpg ? renderer_->SaveJPG(c.file) : renderer_->SavePNG(c.file);
        if (c.done) c.done(ok);
    }
    frame_++;
    if (startingUp) startupFrames_++;
    bool lastFrame = config_.frames >= 0 && (config_.frames == 0 || frame_ - startupFrames_ >= config_.frames);
    if (lastFrame && !config_.screenshot.empty()) {
        if (!renderer_->SavePNG(config_.screenshot)) exitCode_ = 1;
    }
    const auto drawn = clock::now();
    // After every picture of the frame is saved: no screenshot shows the overlay.
    if (showFrameStats && times_) renderer_->DrawOverlay(times_->Lines(renderer_->LastFill()));
    renderer_->countFill = showFrameStats;  // from the next frame: counting costs a little
    renderer_->Present();
    const auto presented = clock::now();
    using ms = std::chrono::duration<double, std::milli>;
    if (times_)
        times_->Add(frame_, frameStart, ms(updated - frameStart).count(), ms(drawn - updated).count(),
                    ms(presented - drawn).count(), world.Time().stepCount - stepsBefore);
    firstFrameShown();
    if (!startupDone_ && !startingUp) {
        startupDone_ = true;
        if (!renderer_->Headless()) report_frame("first frame with every picture");
#ifdef __EMSCRIPTEN__
        // Every page is a texture now: the shipped files have been read.
        if (atlas().shippedDir == kShippedPagesDir) browser::ReleaseShippedPages(kShippedPagesDir);
#endif
    }
    world.EndFrame();
#ifdef __EMSCRIPTEN__
    // The sounds are made between frames: no thread to make them beside the game. Not in the
    // first frame's task, so the browser shows that frame without waiting for them.
    if (framesAfterFirst_ > 0) (void)RunClipJob(kClipSliceSeconds);
#endif
    if (lastFrame) return false;
    if (!renderer_->Headless() && config_.screenshot.empty()) pace_ = PaceKind::Frame;
    return true;
}

void Engine::Pace(bool mayWait) {
    using clock = std::chrono::steady_clock;
    const double frameSeconds = 1.0 / config_.targetFps;
    const double spent = std::chrono::duration<double>(clock::now() - last_).count();
    switch (std::exchange(pace_, PaceKind::None)) {
        case PaceKind::None: return;
        case PaceKind::Loading:
            if (mayWait && spent < frameSeconds) std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds - spent));
            last_ = clock::now();
            return;
        case PaceKind::Frame:
            // vsync paces the frames where the driver has it; this keeps the pace where it does not
            if (mayWait && spent < frameSeconds * 0.5) std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds - spent) * 0.9);
            return;
    }
}

int Engine::Finish() {
    atlas().CancelBuild();
    StopClipWorkers();
    audio_->StopAll();
    set_audio(nullptr);
    g_current = nullptr;
    return exitCode_;
}

int Engine::Run(World& world) {
    Begin();
    while (Step(world)) Pace(true);
    return Finish();
}

}  // namespace nk
