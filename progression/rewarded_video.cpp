/*
 * Passes a request for a rewarded video to the world's replacement service, if one is set, or else
 * to the run's GOAD object, and reports whether it was taken.
 */
#include "progression/rewarded_video.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "services/goad.h"

namespace nockout {

namespace {
struct VideoService {
    RewardedVideo::Service service;
};
}  // namespace

RewardedVideo::Service& RewardedVideo::ServiceOf(nk::World& world) { return world.Context<VideoService>().service; }

bool RewardedVideo::Show(nk::World& world, std::function<void()> onCompleted, std::function<void()> onFailed) {
    // A service that is set answers alone: its false does not lead on to GOAD.
    if (const Service& service = ServiceOf(world)) return service(std::move(onCompleted), std::move(onFailed));
    GOAD* ads = GOAD::Find();  // warns when the run has no advertising object
    if (!ads) return false;
    if (ads->ShowRewarded(std::move(onCompleted), std::move(onFailed))) return true;
    nk::log_info("rewarded video: none is ready yet; nothing happens");
    return false;
}

}  // namespace nockout
