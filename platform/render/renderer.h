#pragma once
// One drawing interface, two back ends: SDL2 for the window, null for tests and headless runs.
#include <filesystem>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace nk {

class World;
class Input;

struct WindowConfig {
    std::string title = "Nockout";
    int width = 1280, height = 720;
    bool vsync = true;
    bool resizable = true;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Moves window and input events into `in`; returns false when the player closed the window.
    virtual bool PumpEvents(Input& in) = 0;
    // Draws every active renderable of the world through its main camera, then the interface.
    virtual void Draw(World& world) = 0;
    virtual void Present() = 0;
    [[nodiscard]] virtual Vec2 DrawableSize() const = 0;
    // Writes the last drawn frame; false (with a log line) when it cannot.
    virtual bool SavePNG(const std::filesystem::path& file) = 0;
    virtual bool SaveJPG(const std::filesystem::path& file) = 0;
    [[nodiscard]] virtual bool Headless() const = 0;
    // Starts what the first frame needs (the pictures painted in the background).
    virtual void Preload() {}
    // Share of the start-up pictures ready to draw with, 0..1; 1 once everything can be drawn.
    [[nodiscard]] virtual float StartupProgress() const { return 1.0f; }
    // Lines of text in a dark box at the top left, over everything drawn this frame. Drawn after
    // any picture of the frame is saved, so no screenshot shows them.
    virtual void DrawOverlay(const std::vector<std::string>& /*lines*/) {}

    // The pixels the last frame shaded (every triangle's area on the screen, overlaps counted
    // each time) over the window's pixels; counted only while countFill is set.
    [[nodiscard]] virtual double LastFill() const { return 0; }
    // Of those, the pixels shaded from a texture (the rest take their colours from their
    // corners alone), over the window's pixels; counted only while countFill is set.
    [[nodiscard]] virtual double LastSampledFill() const { return 0; }
    // The last drawn frame as RGB rows, top row first (empty when there is no picture).
    [[nodiscard]] virtual std::vector<uint8_t> FramePixels() { return {}; }

    bool countFill = false;
    // Backdrop layers are drawn only where no opaque backdrop layer in front hides them (off only
    // to compare the picture with everything drawn).
    bool hideCoveredLayers = true;
    // Backdrop layers made of rows of one colour (a sky) are drawn as bands coloured at their
    // corners, with no texture (off only to compare the picture with the textured one).
    bool bandedRows = true;
    bool debugView = false;  // collider outlines, joints and contact points over the picture
    // Until the start-up pictures are ready, draw the back end's own loading bar instead of the
    // world (off when a scene shows its own loading panel from the pictures painted first).
    bool startupBar = true;
};

// A picture made for one screen shown whole in a window of another shape: scaled by the same
// amount both ways, centred, with bars where the shapes differ (a world that plays on another
// screen than the window's, as an online duel keeps the room creator's).
struct Letterbox {
    float scale = 1;  // window pixels per screen pixel
    Vec2 offset{};    // where the screen's top left corner sits in the window
    [[nodiscard]] static Letterbox Fit(Vec2 screen, Vec2 window) noexcept;
    [[nodiscard]] Vec2 ToScreen(Vec2 window) const noexcept {
        return {(window.x - offset.x) / scale, (window.y - offset.y) / scale};
    }
};

std::unique_ptr<Renderer> make_null_renderer(Vec2 size = {1280, 720});
// Finds a display to open windows on. False with a message when there is none, or only SDL's
// drivers that show nothing (offscreen, dummy) which SDL_VIDEODRIVER did not ask for by name.
bool open_display(std::string& error);
// Opens a window; returns nullptr and fills `error` when there is no display.
std::unique_ptr<Renderer> make_sdl_renderer(const WindowConfig& config, std::string& error);

// The JPG screenshots go to numbered files: this picks the next free "<stem><n>.jpg" in dir.
[[nodiscard]] std::filesystem::path next_numbered_file(const std::filesystem::path& dir,
                                                       const std::string& stem, const std::string& ext);

}  // namespace nk
