#pragma once
// Shared by the fuzz targets: a store in memory that counts writes, and a check that stops the
// run with a message when one of the targets' rules is broken.
//
// Every target holds to the same rules: only the game's own error types leave a parser (anything
// else escapes the target and stops the run), a read that fails writes nothing, and what a parser
// read, saved and read again, reads the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace nockout::fuzz {

[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz rule broken: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fault(what);
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Forwards to a store in memory and counts the writes.
class CountingStore final : public nk::SettingsStore {
public:
    int32_t GetInt(const std::string& k, int32_t d) const override { return inner_->GetInt(k, d); }
    float GetFloat(const std::string& k, float d) const override { return inner_->GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) const override { return inner_->GetString(k, d); }
    bool HasKey(const std::string& k) const override { return inner_->HasKey(k); }
    void SetInt(const std::string& k, int32_t v) override { ++writes; inner_->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { ++writes; inner_->SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { ++writes; inner_->SetString(k, v); }
    void DeleteKey(const std::string& k) override { ++writes; inner_->DeleteKey(k); }
    void DeleteAll() override { ++writes; inner_->DeleteAll(); }
    void Save() override {}

    void BeginTransaction() override { inner_->BeginTransaction(); }
    void CommitTransaction() override { inner_->CommitTransaction(); }
    void RollbackTransaction() noexcept override { inner_->RollbackTransaction(); }
    int TransactionDepth() const noexcept override { return inner_->TransactionDepth(); }

    int writes = 0;

private:
    std::unique_ptr<nk::SettingsStore> inner_ = nk::make_memory_store();
};

// A fresh store, installed as the game's store for one input.
class StoreFixture {
public:
    StoreFixture() { nk::set_store(&store); }
    ~StoreFixture() {
        nk::set_store(nullptr);
        (void)nk::take_log_lines();  // what one input logged does not pile up over the run
    }
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    // Puts the text under the key, then starts counting writes from zero.
    void Put(const std::string& key, const std::string& text) {
        store.SetString(key, text);
        store.writes = 0;
    }

    CountingStore store;
};

}  // namespace nockout::fuzz

// The game's warnings would bury libFuzzer's report: they are kept, not printed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    nk::set_log_silent(true);
    return 0;
}
