// A running match reads nothing from the player's store: settings and progress it needs are
// read when its screens are built and followed through their change events afterwards.
#include <map>
#include <memory>
#include <string>

#include "solo_fixture.h"

namespace nockout::testing {
namespace {

// The game's store, counting every read by key.
class CountingStore final : public nk::SettingsStore {
public:
    explicit CountingStore(nk::SettingsStore& inner) : inner_(inner) {}
    int32_t GetInt(const std::string& k, int32_t d) const override { return count(k), inner_.GetInt(k, d); }
    float GetFloat(const std::string& k, float d) const override { return count(k), inner_.GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) const override {
        return count(k), inner_.GetString(k, d);
    }
    bool HasKey(const std::string& k) const override { return count(k), inner_.HasKey(k); }
    void SetInt(const std::string& k, int32_t v) override { inner_.SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { inner_.SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { inner_.SetString(k, v); }
    void DeleteKey(const std::string& k) override { inner_.DeleteKey(k); }
    void DeleteAll() override { inner_.DeleteAll(); }
    void Save() override { inner_.Save(); }
    void BeginTransaction() override { inner_.BeginTransaction(); }
    void CommitTransaction() override { inner_.CommitTransaction(); }
    void RollbackTransaction() noexcept override { inner_.RollbackTransaction(); }
    int TransactionDepth() const noexcept override { return inner_.TransactionDepth(); }

    void Reset() { reads_.clear(); }
    [[nodiscard]] long Total() const {
        long n = 0;
        for (auto& [k, c] : reads_) n += c;
        return n;
    }
    [[nodiscard]] std::string Keys() const {
        std::string out;
        for (auto& [k, c] : reads_) out += k + " x" + std::to_string(c) + "  ";
        return out;
    }

private:
    void count(const std::string& k) const { ++reads_[k]; }
    nk::SettingsStore& inner_;
    mutable std::map<std::string, long> reads_;
};

class FrameStoreReadsTest : public SoloTest {
protected:
    void SetUp() override {
        SoloTest::SetUp();
        counting_ = std::make_unique<CountingStore>(*store_);
        nk::set_store(counting_.get());
        // As on a machine whose sound device plays nothing, with the music setting on: the
        // backdrop must not wait a whole match for tracks that never come.
        PlayerData::SetMusic(1);
        BackdropOf(W()).musicClip = [this](int, bool) {
            ++musicAsks_;
            return nk::ClipRef();
        };
        AnimatedBackgroundController::musicSilent = true;
    }
    void TearDown() override {
        BackdropOf(W()).musicClip = nullptr;
        AnimatedBackgroundController::musicSilent = false;
        nk::set_store(store_.get());
        SoloTest::TearDown();
    }
    std::unique_ptr<CountingStore> counting_;
    int musicAsks_ = 0;  // how often the backdrop looked for its tracks
};

TEST_F(FrameStoreReadsTest, SixHundredFramesOfADuelOrACampaignMatchReadNothingAndWaitForNoMusic) {
    for (const char* what : {"duel", "campaign match"}) {
        SCOPED_TRACE(what);
        if (std::string(what) == "duel") {
            MatchLaunch launch;
            launch.autoplay = true;
            TwoPlayersMode& m = Duel(launch);
            m.StartGame();
            Step(2);
            ASSERT_EQ(m.GameState(), Gameplay_State::Ingame);
        } else {
            Start(Campaign(0, 0));
        }
        counting_->Reset();
        musicAsks_ = 0;
        Step(600);
        EXPECT_EQ(counting_->Total(), 0) << counting_->Keys();
        EXPECT_EQ(musicAsks_, 0) << "the backdrop waits for music the device never plays";
    }
}

}  // namespace
}  // namespace nockout::testing
