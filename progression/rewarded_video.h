#pragma once
// Rewarded videos as the progression screens ask for them, through the run's advertising object:
// the reward runs only when the video was watched to the end.
#include <functional>

namespace nockout {

struct RewardedVideo {
    // Replaces the advertising object (tests); empty uses GOAD.
    static inline std::function<bool(std::function<void()> onCompleted, std::function<void()> onFailed)> service;

    // Asks for a video; false when none was ready (then nothing runs). `onCompleted` runs only
    // when it was watched to the end, `onFailed` when it was closed early.
    static bool Show(std::function<void()> onCompleted, std::function<void()> onFailed = {});
};

}  // namespace nockout
