#pragma once
// Rewarded videos as the progression screens ask for them, through the run's advertising object:
// the reward runs only when the video was watched to the end.
#include <functional>

namespace nk {
class World;
}

namespace nockout {

struct RewardedVideo {
    using Service = std::function<bool(std::function<void()> onCompleted, std::function<void()> onFailed)>;
    // Replaces the advertising object for this world's screens (tests); empty uses GOAD.
    [[nodiscard]] static Service& ServiceOf(nk::World& world);

    // Asks for a video; false when none was ready (then nothing runs). `onCompleted` runs only
    // when it was watched to the end, `onFailed` when it was closed early.
    static bool Show(nk::World& world, std::function<void()> onCompleted, std::function<void()> onFailed = {});
};

}  // namespace nockout
