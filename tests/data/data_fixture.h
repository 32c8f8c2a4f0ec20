/*
 * Gives each test its own copy of the game's process-wide state and clears it afterwards. SetUp
 * creates the folder, wraps the store opened there in a write counter and installs that counter by
 * raw pointer, then fixes the clock, the random seed and the static inventory settings. TearDown
 * detaches the globals before the objects behind them are destroyed. A derived fixture with its
 * own SetUp must call this one first.
 */
#pragma once
// A real SQLite store in a fresh temporary folder, installed as the game's store and data folder,
// with the clock frozen and the inventory emptied. Writes are counted so tests can prove that
// nothing was saved.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/game_data.h"
#include "data/inventory_system.h"
#include "data/player_data.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/settings_store.h"

namespace nockout::testing {

// Forwards to a real store and counts the writes.
class CountingStore final : public nk::SettingsStore {
public:
    explicit CountingStore(std::unique_ptr<nk::SettingsStore> inner) : inner_(std::move(inner)) {}
    int32_t GetInt(const std::string& k, int32_t d) const override { return inner_->GetInt(k, d); }
    float GetFloat(const std::string& k, float d) const override { return inner_->GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) const override { return inner_->GetString(k, d); }
    bool HasKey(const std::string& k) const override { return inner_->HasKey(k); }
    // The count goes up before the call is forwarded, so a write that throws in the inner store is
    // still counted.
    void SetInt(const std::string& k, int32_t v) override { ++writes; inner_->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { ++writes; inner_->SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { ++writes; inner_->SetString(k, v); }
    void DeleteKey(const std::string& k) override { ++writes; inner_->DeleteKey(k); }
    void DeleteAll() override { ++writes; inner_->DeleteAll(); }
    void Save() override { inner_->Save(); }

    void BeginTransaction() override { inner_->BeginTransaction(); }
    void CommitTransaction() override { inner_->CommitTransaction(); }
    void RollbackTransaction() noexcept override { inner_->RollbackTransaction(); }
    int TransactionDepth() const noexcept override { return inner_->TransactionDepth(); }

    // Not reset between steps, so a test reads it before and after the step it checks and compares
    // the two.
    int writes = 0;

private:
    std::unique_ptr<nk::SettingsStore> inner_;
};

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X letters in place, so this must be a writable array,
        // not a pointer to a literal.
        char name[] = "/tmp/nk-data-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        nk::set_data_dir(dir_);
        store_ = std::make_unique<CountingStore>(nk::open_sqlite_store(dir_ / "settings.db"));
        nk::set_store(store_.get());
        // A fixed local time: 2026-03-14 12:00:00.
        now_ = nk::LocalClock::ToTicks({2026, 3, 14, 12, 0, 0});
        nk::LocalClock::SetNowForTesting(now_);
        nk::rng().Seed(1234);
        InventorySystem::DeleteInventory();
        InventorySystem::NextUniqueID = 0;
        InventorySystem::MaxInventorySize = 1000;
        PlayerData::DevelopmentShortcuts = false;
        (void)nk::take_log_lines();
    }

    void TearDown() override {
        // A test may have pointed this at a member of its fixture, which dies soon after TearDown.
        GameData::instance = nullptr;
        InventorySystem::DeleteInventory();
        // Uninstalled first so that the global never points at a destroyed store; the store in
        // turn goes before its folder is removed.
        nk::set_store(nullptr);
        store_.reset();
        nk::LocalClock::SetNowForTesting(std::nullopt);
        // The events are static, so a handler left here could run in a later test, after the
        // locals it captured are gone.
        PlayerData::OnCoinChange.Clear();
        PlayerData::OnDiamondChange.Clear();
        PlayerData::OnEnergyChange.Clear();
        PlayerData::OnMusicChange.Clear();
        std::filesystem::remove_all(dir_);
    }

    // The authored content, loaded once for the whole test program.
    static GameData& Content() {
        // Shared by all callers in the program, so a test that changes the content must work on a
        // copy.
        static GameData data = GameData::LoadContent(GameData::DefaultContentDir());
        return data;
    }

    void Advance(int64_t seconds) { nk::LocalClock::AdvanceForTesting(seconds * nk::kTicksPerSecond); }
    [[nodiscard]] int64_t NowSeconds() const { return nk::LocalClock::NowTicks() / nk::kTicksPerSecond; }

    std::filesystem::path dir_;
    std::unique_ptr<CountingStore> store_;
    // The starting instant; Advance moves the clock but leaves this value alone.
    int64_t now_ = 0;
};

}  // namespace nockout::testing
