#pragma once
namespace nk {
class World;
// "demo": a figure of boxes joined by hinges falls as a ragdoll onto a ground box while boxes are
// launched at it, so physics and the debug view can be seen without any game rules.
void RegisterDemoScene(World& world);
}  // namespace nk
