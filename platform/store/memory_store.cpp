/*
 * Keeps settings in a map from key to a value that remembers its type, with nothing written to
 * disk. Transactions work by copying: beginning one pushes the whole map on a stack, committing
 * drops that copy, and rolling back restores it. The stack's size is the transaction depth.
 */
#include <map>
#include <variant>
#include <vector>

#include "platform/store/settings_store.h"

namespace nk {
namespace {

// Same typed behaviour as the SQLite store: a read of another kind gets the default.
class MemoryStore final : public SettingsStore {
public:
    int32_t GetInt(const std::string& key, int32_t def) const override { return get<int32_t>(key, def); }
    float GetFloat(const std::string& key, float def) const override { return get<float>(key, def); }
    std::string GetString(const std::string& key, const std::string& def) const override {
        return get<std::string>(key, def);
    }
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }

    // Assigning replaces the stored type too: after SetInt on a key that held a float, GetFloat
    // returns its default.
    void SetInt(const std::string& key, int32_t value) override { values_[key] = value; }
    void SetFloat(const std::string& key, float value) override { values_[key] = value; }
    void SetString(const std::string& key, const std::string& value) override { values_[key] = value; }
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    void Save() override {}

    // Each level keeps the values as they were when it began.
    void BeginTransaction() override { saved_.push_back(values_); }
    void CommitTransaction() override {
        if (saved_.empty()) throw StoreError("memory store: commit without a transaction");
        // Only the copy goes; the writes stay in values_, yet an outer level can still undo them.
        // With a=1, begin, a=2, begin, a=3, commit, rollback, a is 1 again.
        saved_.pop_back();
    }
    void RollbackTransaction() noexcept override {
        if (saved_.empty()) return;
        values_ = std::move(saved_.back());
        saved_.pop_back();
    }
    int TransactionDepth() const noexcept override { return static_cast<int>(saved_.size()); }

private:
    template <class T>
    T get(const std::string& key, const T& def) const {
        const auto it = values_.find(key);
        if (it == values_.end()) return def;
        // get_if gives null for another type, so a stored integer is not converted for a float
        // read.
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : def;
    }

    using Values = std::map<std::string, std::variant<int32_t, float, std::string>>;
    Values values_;
    std::vector<Values> saved_;
};

}  // namespace

std::unique_ptr<SettingsStore> make_memory_store() { return std::make_unique<MemoryStore>(); }

}  // namespace nk
