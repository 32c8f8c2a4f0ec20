#pragma once
// A store whose disk can fill up: while `full` is set every write throws the StoreError a full
// disk gives; reads and transactions go on to the store it wraps.
#include <string>

#include "platform/store/settings_store.h"

namespace nockout::testing {

class FailingStore final : public nk::SettingsStore {
public:
    explicit FailingStore(nk::SettingsStore& inner) : inner_(inner) {}
    int32_t GetInt(const std::string& k, int32_t d) const override { return inner_.GetInt(k, d); }
    float GetFloat(const std::string& k, float d) const override { return inner_.GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) const override { return inner_.GetString(k, d); }
    bool HasKey(const std::string& k) const override { return inner_.HasKey(k); }
    void SetInt(const std::string& k, int32_t v) override {
        check(k);
        inner_.SetInt(k, v);
    }
    void SetFloat(const std::string& k, float v) override {
        check(k);
        inner_.SetFloat(k, v);
    }
    void SetString(const std::string& k, const std::string& v) override {
        check(k);
        inner_.SetString(k, v);
    }
    void DeleteKey(const std::string& k) override {
        check(k);
        inner_.DeleteKey(k);
    }
    void DeleteAll() override {
        check("everything");
        inner_.DeleteAll();
    }
    void Save() override { inner_.Save(); }
    void BeginTransaction() override { inner_.BeginTransaction(); }
    void CommitTransaction() override { inner_.CommitTransaction(); }
    void RollbackTransaction() noexcept override { inner_.RollbackTransaction(); }
    int TransactionDepth() const noexcept override { return inner_.TransactionDepth(); }

    bool full = false;
    int allowed = -1;  // with `full`: writes that still go through before the disk is full
    int refused = 0;

private:
    void check(const std::string& key) {
        if (!full) return;
        if (allowed > 0) {
            --allowed;
            return;
        }
        ++refused;
        throw nk::StoreError("settings store /data/settings.sqlite: cannot write " + key + ": database or disk is full");
    }
    nk::SettingsStore& inner_;
};

}  // namespace nockout::testing
