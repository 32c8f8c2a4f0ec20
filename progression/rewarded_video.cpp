#include "progression/rewarded_video.h"

#include "platform/core/log.h"
#include "services/goad.h"

namespace nockout {

bool RewardedVideo::Show(std::function<void()> onCompleted, std::function<void()> onFailed) {
    if (service) return service(std::move(onCompleted), std::move(onFailed));
    GOAD* ads = GOAD::Find();  // warns when the run has no advertising object
    if (!ads) return false;
    if (ads->ShowRewarded(std::move(onCompleted), std::move(onFailed))) return true;
    nk::log_info("rewarded video: none is ready yet; nothing happens");
    return false;
}

}  // namespace nockout
