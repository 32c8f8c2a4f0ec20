#pragma once
// A scroll view: dragging moves its content object inside a viewport, with inertia after the
// release; CenterOnChild on the content snaps to the page nearest the centre.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"

namespace nk {

class CenterOnChild;

class ScrollView : public Behaviour {
public:
    enum class Movement { Horizontal, Vertical, Both };
    Movement movement = Movement::Horizontal;
    Vec2 viewSize{800, 600};     // the viewport in virtual pixels, centred on the object
    bool clip = true;            // content outside the viewport is not drawn nor touched
    float deceleration = 5.0f;   // per second; how fast a flick slows down
    Handle<Object> content;      // defaults to the first child

    [[nodiscard]] Object* Content() const;
    [[nodiscard]] bool Dragging() const noexcept { return dragging_; }
    [[nodiscard]] Vec2 Velocity() const noexcept { return velocity_; }
    [[nodiscard]] bool ViewportContains(Vec2 uiPoint) const;
    // Moves the content by a delta in the scroll view's space (drag, tests).
    void MoveContent(Vec2 delta);
    void StopMotion() { velocity_ = {}; }

    // Drag protocol, fed by the canvas in interface pixels: a press holds the content still,
    // a drag moves it, the release lets it glide (and snap, with CenterOnChild on the content).
    void Hold();
    void BeginDrag(Vec2 ui);
    void Drag(Vec2 ui);
    void Release(bool dragged);

    // The mouse wheel over the viewport (nothing drawn above it there): one step scrolls this many
    // virtual pixels, or turns one page when the content snaps to pages.
    float wheelStep = 140;
    void Wheel(float steps);

    void Update() override;

private:
    [[nodiscard]] Vec2 constrain(Vec2 delta) const;
    [[nodiscard]] Vec2 toLocal(Vec2 ui) const;
    void clampToBounds(float dt);
    bool dragging_ = false;
    bool interrupted_ = false;  // a press stopped a glide or a snap
    Vec2 lastLocal_{};
    Vec2 velocity_{};
    std::vector<std::pair<double, Vec2>> samples_;  // recent moves, for the release velocity
};

// Snap-to-page: lives on the content (usually a Grid); its active children are the pages.
class CenterOnChild : public Behaviour {
public:
    float springStrength = 10.0f;  // per second; higher arrives sooner
    float flickPages = 0.35f;      // seconds of release velocity counted towards the next page
    Event<Object*> onCenter;       // a page became the centred one (raised when a snap starts)
    Event<> onFinished;            // the snap movement ended

    // Centres the page nearest to the viewport's centre (the release velocity counted).
    void Recenter();
    // Centres a page with an animated move.
    void CenterOn(Object* page);
    // Jumps to a page at once (no animation; the events are raised).
    void CenterOnImmediate(Object* page);
    [[nodiscard]] Object* CenteredObject() const { return centered_.get(); }
    [[nodiscard]] bool Moving() const noexcept { return moving_; }
    [[nodiscard]] std::vector<Object*> Pages() const;
    [[nodiscard]] int CenteredIndex() const;

    void Start() override;
    void Update() override;

private:
    friend class ScrollView;
    [[nodiscard]] class ScrollView* scroll() const;
    [[nodiscard]] Vec2 targetFor(Object* page) const;
    Handle<Object> centered_;
    Vec2 target_{};
    bool moving_ = false;
};

}  // namespace nk
