#pragma once
// Drives a world: pumps input, runs frames at 60 per second (as fast as possible when headless),
// draws, takes the screenshot that was asked for, and stops after a frame count if one was given.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace nk {

class World;
class AudioDevice;

struct EngineConfig {
    bool headless = false;
    long frames = -1;                   // stop after this many frames of the world; -1 runs until closed
                                        // (0: after the first frame shown, the loading screen)
    std::filesystem::path screenshot;   // write a PNG of the last frame and stop
    WindowConfig window;
    int targetFps = 60;
    // Writes one CSV line per frame of the world into this file: update, draw and present times.
    std::filesystem::path frameStats;
    // Called once the audio device is open, before the window opens: whether it plays anything
    // (the executable starts making its sounds there).
    std::function<void(bool audible)> onAudioOpen;
};

class Engine {
public:
    // Opens the back ends. Without a display (and not headless) returns false with a message.
    bool Open(const EngineConfig& config, std::string& error);
    // Runs until the window closes, the frame count is reached or Quit is asked; returns an exit code.
    // The same as Begin, then Step and Pace until Step says the run is over, then Finish.
    int Run(World& world);
    // The run one frame at a time, for a host that calls back once per frame (a browser page):
    // Begin once; Step every frame until it returns false; Pace(false) after each Step (it keeps
    // the clock of a loading frame without waiting; Pace(true) waits out the rest of the frame as
    // Run does); Finish once at the end, which stops the sounds and returns the exit code.
    void Begin();
    [[nodiscard]] bool Step(World& world);
    void Pace(bool mayWait);
    int Finish();
    // After the host stopped calling Step for a while (a hidden page): the next frame is one
    // frame long, not the time away.
    void Resume() noexcept { last_ = std::chrono::steady_clock::now(); }
    // Where sounds are made between frames (a browser page): the time given to them after each.
    static constexpr double kClipSliceSeconds = 0.004;
    void Quit(int code = 0) { quit_ = true; exitCode_ = code; }
    // The pace of windowed frames from now on.
    void SetTargetFps(int fps) noexcept {
        if (fps > 0) config_.targetFps = fps;
    }

    [[nodiscard]] Renderer& GetRenderer() { return *renderer_; }
    // Saves the picture of this frame once it is drawn (before it is shown); `done` is told
    // whether the file was written. Headless runs have no picture and answer false.
    void CaptureAfterDraw(std::filesystem::path file, bool jpg, std::function<void(bool)> done = {});
    [[nodiscard]] long FrameCount() const noexcept { return frame_; }
    // Whether the first frame (the engine's loading bar or the world's) has been shown.
    [[nodiscard]] bool FirstFrameShown() const noexcept { return firstShown_; }
    // Start-up progress, 0..1: the share of the pictures painted (or read back) and uploaded.
    [[nodiscard]] float StartupProgress() const { return renderer_ ? renderer_->StartupProgress() : 1.0f; }
    // While the start-up pictures are on their way the world waits and the back end's loading
    // bar is drawn (frames of the world then come only once everything can be drawn, which
    // replays need). A first scene that shows its own loading panel from StartupProgress turns
    // this off, and the renderer's startupBar with it.
    bool holdWorldWhileLoading = true;
    // Work to start once the first frame is on screen (sound making, say), so the first frame is
    // not slowed by it; run at once when the first frame has been shown already.
    void AfterFirstFrame(std::function<void()> work);
    // Called every frame after the world's update, before drawing (the executable's hooks).
    std::function<void(World&)> onFrame;
    // Called every frame after the input is pumped, before the world's update, with the frame's
    // length; returns the length to run (a recording or a replay decides it), or a length below
    // zero to hold the world this frame: drawn, not run.
    std::function<float(World&, float)> beforeFrame;

    static Engine* Current();

    // The frame-timing overlay (F3 turns it on and off): frame time, the slowest frame of the
    // last second and the physics steps of the frame. Off by default.
    bool showFrameStats = false;
    // Whether Open failed because the --frame-stats file could not be written (not the display).
    [[nodiscard]] bool FrameStatsFailed() const noexcept { return frameStatsFailed_; }

private:
    EngineConfig config_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AudioDevice> audio_;
    struct Capture {
        std::filesystem::path file;
        bool jpg;
        std::function<void(bool)> done;
    };
    std::vector<Capture> captures_;
    long frame_ = 0;
    long startupFrames_ = 0;
    bool firstShown_ = false;
    long framesAfterFirst_ = 0;  // frames begun after the first was shown
    bool startupDone_ = false;
    std::vector<std::function<void()>> afterFirst_;
    void firstFrameShown();  // frames of the world run before the start-up pictures were ready
    bool quit_ = false;
    int exitCode_ = 0;
    bool frameStatsFailed_ = false;
    struct FrameTimes;
    std::shared_ptr<FrameTimes> times_;  // shared: the type is complete only in engine.cpp
    enum class PaceKind : uint8_t { None, Loading, Frame };  // what the frame just run asks of the pause after it
    PaceKind pace_ = PaceKind::None;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace nk
