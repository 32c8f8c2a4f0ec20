#pragma once
// The clock of one world: read once per frame, so every behaviour and routine sees the same values.

namespace nk {

struct Clock {
    double time = 0;            // game time in seconds (scaled)
    double realTime = 0;        // real seconds since start
    float deltaTime = 0;        // game seconds of this frame; the step length inside a physics step
    float unscaledDeltaTime = 0;
    float timeScale = 1;        // 0 pauses game time
    float fixedDeltaTime = 1.0f / 60.0f;  // physics step length, changeable at run time
    float maxFrameTime = 0.25f;           // longer frames are clamped ("spiral of death")
    int maxStepsPerFrame = 8;             // catch-up cap
    double accumulator = 0;               // game time not yet simulated
    long frameCount = 0;
    long stepCount = 0;
    bool inFixedStep = false;
    // How far the drawn frame lies between the last two physics states, 0..1.
    [[nodiscard]] float Alpha() const noexcept {
        return fixedDeltaTime > 0 ? static_cast<float>(accumulator / fixedDeltaTime) : 0.0f;
    }
};

}  // namespace nk
