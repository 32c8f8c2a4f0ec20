#pragma once
// A real store, the authored tables, a frozen clock and a world holding the shop, stepped by
// frames; buttons are pressed through their click.
#include <memory>

#include "data/data_fixture.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "progression/chest_panel.h"
#include "progression/purchase_panel.h"
#include "progression/rewarded_video.h"
#include "progression/progression_links.h"
#include "progression/shop_ui.h"
#include "services/shop_link.h"

namespace nockout::testing {

class ProgressionTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        GameData::instance = &Content();
        InventorySystem::Load();
        world_ = std::make_unique<nk::World>();
        world_->GetInput().screenSize = {1920, 1080};
        RewardedVideo::ServiceOf(W()) = [this](std::function<void()> done, std::function<void()> failed) {
            ++videos;
            if (videoWatched) {
                if (done) done();
            } else if (failed) {
                failed();
            }
            return true;
        };
    }
    void TearDown() override {
        world_.reset();
        ShopLink::Reset();
        DataTest::TearDown();
    }

    nk::World& W() { return *world_; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) W().Step(1.0f / 60.0f);
    }
    ShopUI& Shop() {
        ShopUI& s = ShopUI::Ensure(W());
        Step(1);
        return s;
    }
    // The store's write count since the last call.
    int Writes() {
        const int n = store_->writes - lastWrites_;
        lastWrites_ = store_->writes;
        return n;
    }

    bool videoWatched = true;
    int videos = 0;

private:
    std::unique_ptr<nk::World> world_;
    int lastWrites_ = 0;
};

}  // namespace nockout::testing
