/*
 * Turns press, move and release events into the points of a drag line, and reads those points back
 * to aim and fire the fighter. The line's point list is the whole state of a drag: empty means
 * none, one point a press, two points a drag with a direction. Start subscribes the handlers and
 * OnDestroy removes them. The skill buttons go straight to the fighter, while the mana potion is
 * paid for first. BuildDragLine makes the objects that the handlers move.
 */
#include "combat/aiming/player_controller.h"

#include "combat/aiming/drag_screen.h"
#include "combat/stickman.h"
#include "data/player_data.h"
#include "data/wallet.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

namespace nockout {

namespace {
const nk::Color kMarkerGreen = nk::Color::Bytes(80, 220, 90, 255);
}

// Both points are in world units: a drag of 5 gives 5 / 12.5 = 0.4, and one of 20 gives 1.6,
// clamped to 1. A lone press point counts as no draw.
float PlayerController::DraggingForce() const {
    const nk::LineRenderer* l = line.get();
    if (!l || l->points.size() < 2) return 0;
    return nk::Clamp01(nk::Vec2::Distance(l->points[0], l->points[1]) / kFullDrawLength);
}

// With no main camera the screen coordinates pass through unchanged.
nk::Vec2 PlayerController::ToWorld(nk::Vec3 screen) const {
    nk::Camera* cam = nk::Camera::Main(GetWorld());
    return cam ? cam->ScreenToWorld(screen.xy()) : screen.xy();
}

bool PlayerController::Paused() const { return GetWorld().Time().timeScale == 0; }

void PlayerController::Start() {
    if (DragScreen* d = dragger.get()) {
        // The handlers capture this, so they must not outlive the controller. Keeping the surface
        // here lets Unsubscribe reach the same one even if dragger is set to another later.
        subscribedTo_ = d;
        subStart_ = d->onDragStart.Subscribe([this](nk::Vec3 v) { OnDragStart(v); });
        subDrag_ = d->onDragging.Subscribe([this](nk::Vec3 v) { OnDrag(v); });
        subEnd_ = d->onDragEnd.Subscribe([this] { OnDragEnd(); });
    }
    // Colours just the markers set by now, so BuildDragLine has to run before Start for them to
    // turn green.
    for (nk::Transform* marker : {startCircle.get(), endCircle.get()}) {
        if (!marker) continue;
        if (auto* s = marker->Get<nk::Sprite>()) s->color = kMarkerGreen;
    }
    if (nk::LineRenderer* l = line.get()) l->GetObject().SetActive(false);
}

void PlayerController::Unsubscribe() {
    if (DragScreen* d = subscribedTo_.get()) {
        d->onDragStart.Unsubscribe(subStart_);
        d->onDragging.Unsubscribe(subDrag_);
        d->onDragEnd.Unsubscribe(subEnd_);
    }
    // Makes a second call do nothing.
    subscribedTo_.reset();
}

void PlayerController::OnDestroy() { Unsubscribe(); }

void PlayerController::OnDragStart(nk::Vec3 vStart) {
    nk::LineRenderer* l = line.get();
    if (!l) return;
    l->GetObject().SetActive(true);
    const nk::Vec2 p0 = ToWorld(vStart);
    // A single point marks a press without a move: OnDragEnd sees one point and does not shoot.
    l->points.assign(1, p0);
    if (nk::LineRenderer* e = lineEdge.get()) e->points = l->points;
    for (nk::Transform* marker : {startCircle.get(), endCircle.get()}) {
        if (!marker) continue;
        marker->SetPosition(p0);
        marker->SetLocalZ(kLineZ);
    }
}

void PlayerController::OnDrag(nk::Vec3 vEnd) {
    nk::LineRenderer* l = line.get();
    // A move with no press before it, or after the release cleared the points, is ignored.
    if (!l || l->points.empty()) return;
    const nk::Vec2 p0 = l->points[0];
    const nk::Vec2 p1 = ToWorld(vEnd);
    // Stored before the aim below, because DraggingForce measures these two points.
    l->points = {p0, p1};
    if (nk::LineRenderer* e = lineEdge.get()) e->points = l->points;
    if (nk::Transform* s = startCircle.get()) s->SetPosition(p0);
    if (nk::Transform* e = endCircle.get()) e->SetPosition(p1);
    // Pull back to shoot forward: the shot points from the finger to the press. While the game
    // stands still (pause) the fighter neither turns nor draws.
    if (Paused()) return;
    // Press at (0, 0), finger at (-3, -4): the direction is (3, 4) and the draw 5 / 12.5 = 0.4.
    if (Stickman* a = archer.get()) a->Aim(p0 - p1, DraggingForce());
}

void PlayerController::OnDragEnd() {
    nk::LineRenderer* l = line.get();
    if (!l) return;
    // A release without a move shoots nothing; a tiny drag shoots a weak arrow. A drag released
    // during the pause shoots nothing either.
    if (l->points.size() > 1 && !Paused()) {
        if (Stickman* a = archer.get()) {
            ++shotsRequested;
            // The draw is read from the points, so this must come before they are cleared.
            a->Attack(DraggingForce());
        }
    }
    l->points.clear();
    if (nk::LineRenderer* e = lineEdge.get()) e->points.clear();
    l->GetObject().SetActive(false);
}

void PlayerController::RestoreHealth() {
    if (Stickman* a = archer.get()) a->HealUp();
}

void PlayerController::OpenShield() {
    if (Stickman* a = archer.get()) a->ShieldUp();
}

void PlayerController::RainArrow() {
    if (Stickman* a = archer.get()) a->ArrowShower();
}

void PlayerController::Flash() {
    if (Stickman* a = archer.get()) a->Flash();
}

void PlayerController::RestoreMana() {
    // A stored potion goes first; if the coins cannot be spent either, nothing is restored and
    // OnUseMana stays silent.
    if (PlayerData::ManaPotion() > 0) {
        PlayerData::SetManaPotion(PlayerData::ManaPotion() - 1);
    } else if (!Wallet::Spend(ItemType::Gold, kPotionCoinPrice)) {
        return;
    }
    // Spent whatever the fighter's state, even when its mana is already full.
    if (Stickman* a = archer.get()) a->RestoreMana(a->PlayerMaxMana, true);
    OnUseMana.Invoke();
}

void BuildDragLine(nk::World& world, PlayerController& controller, nk::Object* parent) {
    nk::Object* lineObj = world.Create("DragLine", parent);
    auto* l = lineObj->Add<nk::LineRenderer>();
    l->worldSpace = true;
    l->startWidth = 0.6f;
    l->endWidth = 0.35f;
    l->startColor = nk::Color{1, 1, 1, 0.9f};
    l->endColor = nk::Color{1, 1, 1, 0.6f};
    l->sortingLayer = "UpOfUp";
    l->sortingOrder = 10;
    controller.line = l;
    nk::Object* edgeObj = world.Create("DragLineEdge", lineObj);
    auto* edge = edgeObj->Add<nk::LineRenderer>();
    edge->worldSpace = true;
    // Half a unit wider in all, so 0.25 shows on either side; one sorting step lower puts it
    // behind the line.
    edge->startWidth = l->startWidth + 0.5f;
    edge->endWidth = l->endWidth + 0.5f;
    edge->startColor = nk::Color{0.05f, 0.05f, 0.1f, 0.7f};
    edge->endColor = nk::Color{0.05f, 0.05f, 0.1f, 0.5f};
    edge->sortingLayer = l->sortingLayer;
    edge->sortingOrder = l->sortingOrder - 1;
    controller.lineEdge = edge;
    const char* names[] = {"StartCircle", "EndCircle"};
    const float sizes[] = {3.2f, 2.4f};
    for (int i = 0; i < 2; ++i) {
        nk::Object* m = world.Create(names[i], lineObj);
        auto* s = m->Add<nk::Sprite>();
        s->picture = "drag_circle";
        s->size = {sizes[i], sizes[i]};
        s->sortingLayer = "UpOfUp";
        s->sortingOrder = 11;
        (i == 0 ? controller.startCircle : controller.endCircle) = m;
    }
    lineObj->SetActive(false);
}

}  // namespace nockout
