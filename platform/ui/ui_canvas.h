#pragma once
// The interface root: a virtual canvas whose shorter side is 1080 pixels on any window, so a
// letter takes the same share of the screen on a phone, a tablet or a portrait window (wider or
// taller screens show more around the centre; UiFit shrinks a screen that needs more room than
// the window has), and the router that hands pointers to buttons and scroll views before the
// battlefield sees them.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/input/input.h"

namespace nk {

class Widget;
class Button;
class ScrollView;

// The screen every layout is drawn for: a landscape phone. Its height is the canvas's shorter side.
inline constexpr Vec2 kUiReference{1920, 1080};

// Pure mapping, usable without a world (tests, layout).
struct UiScaler {
    Vec2 screen{1920, 1080};
    [[nodiscard]] float Scale() const;           // screen pixels per virtual pixel
    [[nodiscard]] Vec2 Visible() const;          // virtual pixels visible across the screen
    [[nodiscard]] Vec2 ToUi(Vec2 screenPx) const;  // y down pixels -> centred, y up
    [[nodiscard]] Vec2 ToScreen(Vec2 ui) const;
};

class UiCanvas : public Behaviour, public PointerReceiver {
public:
    int priority = 100;   // above the battlefield's drag surfaces
    int sortingOrder = 0; // several canvases draw in this order; the one drawn on top is asked first

    [[nodiscard]] UiScaler Scaler() const;
    [[nodiscard]] Vec2 ScreenToUi(Vec2 screen) const { return Scaler().ToUi(screen); }
    [[nodiscard]] Vec2 UiToScreen(Vec2 ui) const { return Scaler().ToScreen(ui); }
    [[nodiscard]] Vec2 VisibleSize() const { return Scaler().Visible(); }

    // Widgets of this canvas in draw order (active objects only).
    [[nodiscard]] std::vector<Widget*> DrawOrder() const;
    // The matrix from an object under this canvas to interface pixels, pressed buttons included.
    [[nodiscard]] Affine UiMatrix(const Object& o) const;
    // What a press at this interface point would reach: the top-most touchable button or
    // pointer-blocking widget (nullptr for none).
    [[nodiscard]] Widget* HitTest(Vec2 uiPoint) const;

    // Pointer routing.
    [[nodiscard]] int PointerPriority() const override { return priority * 1000 + std::clamp(sortingOrder, -999, 999); }
    bool OnPointerPress(int pointer, Vec2 screen) override;
    void OnPointerMove(int pointer, Vec2 screen) override;
    void OnPointerRelease(int pointer, Vec2 screen) override;
    void OnPointerCancel(int pointer) override;

    void Awake() override;
    void OnDestroy() override;

    // Drag distance (virtual pixels) after which a press on a button inside a scroll view scrolls.
    float dragThreshold = 14;

private:
    struct Press {
        int pointer;
        Handle<Button> button;
        Handle<ScrollView> scroll;
        Vec2 startUi;
        bool dragging = false;
    };
    std::vector<Press> presses_;
    bool registered_ = false;
};

// Shrinks its object (a screen's root, centred on the canvas) uniformly so that an area of
// `design` virtual pixels fits inside the visible screen, never drawing it larger than the
// canvas's own pixels (under a shrunk parent it may grow back to that). Anchored objects under it
// still reach the window's edges.
//
// A screen with a second arrangement for windows taller than wide gives it with Arrange: its
// design area there, and what to move when the window turns (called once before the screen is
// first fitted and again at every turn).
//
// The counters and the advert banner sit over whatever screen is shown: they follow it
// (`followScreen`), drawn at the scale of the top-most screen shown on their canvas or one under
// it, so a screen and what sits over it read at one scale; their own `design` only caps it.
class UiFit : public Behaviour {
public:
    Vec2 design = kUiReference;
    bool followScreen = false;
    // The scale that fits the design area into what the canvas shows (1 when it fits already).
    [[nodiscard]] float Factor() const;
    // Whether the window is taller than wide and the screen has an arrangement for it.
    [[nodiscard]] bool Portrait() const { return portrait_ == 1; }
    // Upright, how many times the window's height holds the upright design's (1 when it holds it
    // once or less).
    [[nodiscard]] float UprightStretch() const;
    // `resized` runs when the window changes its shape while upright (no turn).
    void Arrange(Vec2 portraitDesign, std::function<void(bool portrait)> arrange, std::function<void()> resized = {});
    void Apply();
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }

    // When it was last shown (later ones are on top among screens of one canvas).
    [[nodiscard]] uint64_t ShownAt() const noexcept { return shownAt_; }
    // Its drawn scale: its own and its parents' down from the canvas.
    [[nodiscard]] float DrawnScale() const;

private:
    // The canvas above, found once and kept while the object stays under the same parent.
    [[nodiscard]] UiCanvas* Canvas() const;
    // The design area of the window's present shape; turns the screen when the shape changed.
    [[nodiscard]] Vec2 Design() const;
    [[nodiscard]] float FollowedScale(const UiCanvas& own) const;
    mutable Handle<UiCanvas> canvas_;
    mutable const Object* canvasParent_ = nullptr;
    Vec2 portraitDesign_{0, 0};
    std::function<void(bool)> arrange_;
    std::function<void()> resized_;
    mutable int portrait_ = -1;  // -1 not yet arranged
    mutable Vec2 arrangedSize_{0, 0};  // the visible size the upright arrangement was laid out for
    mutable bool arranging_ = false;
    uint64_t shownAt_ = 0;
};

// Whether a window of this size is held upright (taller than wide).
[[nodiscard]] inline bool IsPortrait(Vec2 screen) { return screen.y > screen.x; }

// Adds a UiFit for `design` to a screen's root.
UiFit* FitToWindow(Object& root, Vec2 design = kUiReference);

// Keeps an object at a fixed distance from an edge or corner of the visible screen.
// side: -1 left/bottom, 0 centre, +1 right/top on each axis; offset in virtual pixels of its
// parent (under a fitted screen the offset shrinks with the screen, the edge stays the window's;
// an object fitted itself counts its offset in its own pixels).
class UiAnchor : public Behaviour {
public:
    Vec2 side{0, 0};
    Vec2 offset{0, 0};
    // Where it stands instead on a window taller than wide (a back button under the thumb).
    std::optional<Vec2> uprightSide, uprightOffset;
    void Apply();
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    // The canvas above, found once and kept while the object stays under the same parent.
    Handle<UiCanvas> canvas_;
    const Object* canvasParent_ = nullptr;
};

}  // namespace nk
