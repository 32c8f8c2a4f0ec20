// A write that fails during play: what was being saved stops, the player is told on screen, and
// the game goes on.
#include <gtest/gtest.h>

#include <memory>

#include "failing_store.h"
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "services/save_notice.h"

namespace nockout {
namespace {

// Writes two keys a frame while asked to; counts its frames.
class Saver : public nk::Behaviour {
public:
    bool save = false;
    bool inRoutine = false;
    int frames = 0;
    void Update() override {
        ++frames;
        if (!save) return;
        save = false;
        if (inRoutine) {
            StartRoutine(SaveLater());
        } else {
            nk::store().SetInt("first", 1);
            nk::store().SetInt("second", 2);
        }
    }
    nk::Routine SaveLater() {
        co_await nk::next_frame();
        nk::store().SetInt("first", 1);
        nk::store().SetInt("second", 2);
    }
};

class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        inner_ = nk::make_memory_store();
        store_ = std::make_unique<testing::FailingStore>(*inner_);
        nk::set_store(store_.get());
        world_ = std::make_unique<nk::World>();
        world_->GetInput().screenSize = {1920, 1080};
        notice_ = MakeSaveFailureNotice(*world_);
        saver_ = world_->Create("Saver")->Add<Saver>();
        Step();
    }
    void TearDown() override {
        world_.reset();
        nk::set_store(nullptr);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world_->Step(1.0f / 60.0f);
    }

    std::unique_ptr<nk::SettingsStore> inner_;
    std::unique_ptr<testing::FailingStore> store_;
    std::unique_ptr<nk::World> world_;
    SaveFailureNotice* notice_ = nullptr;
    Saver* saver_ = nullptr;
};

TEST_F(SaveNoticeTest, AFailedWriteInAHookOrARoutineIsShownAndTheGameGoesOn) {
    for (bool routine : {false, true}) {
        SCOPED_TRACE(routine ? "in a routine" : "in a hook");
        notice_->Close();
        store_->full = true;
        saver_->inRoutine = routine;
        saver_->save = true;
        ASSERT_NO_THROW(Step(3));
        EXPECT_TRUE(notice_->Showing());
        EXPECT_NE(notice_->lbWhy->text.find("disk is full"), std::string::npos) << notice_->lbWhy->text;
        EXPECT_NE(notice_->lbWhy->text.find("/data/settings.sqlite"), std::string::npos);
        EXPECT_FALSE(inner_->HasKey("second"));  // what was being saved stopped at the failure
        const int frames = saver_->frames;
        Step(2);
        EXPECT_EQ(saver_->frames, frames + 2);  // the game goes on
        // Once there is room again the next save goes through; OK closes the notice.
        store_->full = false;
        saver_->save = true;
        Step(3);
        EXPECT_EQ(inner_->GetInt("second"), 2);
        notice_->Close();
        EXPECT_FALSE(notice_->Showing());
        inner_->DeleteAll();
    }
}

TEST_F(SaveNoticeTest, TheNoticeTellsWhatWasKept) {
    notice_->Show("settings store /x: cannot write Coin: database or disk is full");
    EXPECT_EQ(SaveFailureNotice::ReasonText("settings store /x: cannot write Coin: database or disk is full"),
              notice_->lbWhy->text);
    EXPECT_NE(notice_->lbWhy->text.find("not saved"), std::string::npos);
    EXPECT_NE(notice_->lbWhy->text.find("saved before it is kept"), std::string::npos);
}

}  // namespace
}  // namespace nockout
