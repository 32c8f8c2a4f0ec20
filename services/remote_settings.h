#pragma once
// The remote-settings and analytics service, as the game asks for it: a dependency check, the
// application-open event, a fetch of the remote values, the last fetch's status, activation and
// reads by key. Answers come as continuations run by Poll on the game thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace nk {
class HttpRequest;
struct HttpResult;
}

namespace nockout {

// Availability codes of the dependency check.
enum DependencyStatus : int {
    kDependencyAvailable = 0,
    kDependencyMissing = 3,           // no address is configured
    kDependencyInvalid = 2,           // the address is not an http:// or https:// one
    kDependencyUnavailableOther = 7,  // not checked yet, or any other reason
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct FetchEnd {
    bool cancelled = false;
    bool faulted = false;
};

class RemoteSettingsService {
public:
    virtual ~RemoteSettingsService() = default;
    virtual void CheckAndFixDependencies(std::function<void(int status)> done) = 0;
    virtual void LogAppOpen() = 0;
    virtual void Fetch(double cacheLifetimeSeconds, std::function<void(FetchEnd)> done) = 0;
    [[nodiscard]] virtual LastFetchStatus LastStatus() const = 0;
    [[nodiscard]] virtual FetchFailureReason LastFailure() const = 0;
    [[nodiscard]] virtual std::string ThrottledEndTime() const = 0;
    virtual bool ActivateFetched() = 0;
    // The activated value of a key; nullopt when the key is absent or is not of that kind.
    [[nodiscard]] virtual std::optional<int64_t> GetLong(const std::string& key) const = 0;
    [[nodiscard]] virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    // Runs the continuations whose answers have arrived. Called once a frame on the game thread.
    virtual void Poll() = 0;
    // Stops a fetch in flight; its continuation runs now, as cancelled.
    virtual void CancelFetch() {}
};

// Remote values from one JSON object served over HTTP; the application-open event goes as one
// JSON line to `analyticsFile`.
class HttpRemoteSettings final : public RemoteSettingsService {
public:
    HttpRemoteSettings(std::string url, double timeoutSeconds, std::string analyticsFile);
    ~HttpRemoteSettings() override;

    void CheckAndFixDependencies(std::function<void(int status)> done) override;
    void LogAppOpen() override;
    void Fetch(double cacheLifetimeSeconds, std::function<void(FetchEnd)> done) override;
    [[nodiscard]] LastFetchStatus LastStatus() const override { return status_; }
    [[nodiscard]] FetchFailureReason LastFailure() const override { return failure_; }
    [[nodiscard]] std::string ThrottledEndTime() const override { return {}; }
    bool ActivateFetched() override;
    [[nodiscard]] std::optional<int64_t> GetLong(const std::string& key) const override;
    [[nodiscard]] std::optional<std::string> GetString(const std::string& key) const override;
    void Poll() override;
    void CancelFetch() override;

    // The reason the last fetch failed, for the log.
    [[nodiscard]] const std::string& LastError() const noexcept { return error_; }

private:
    void finish(nk::HttpResult r);
    std::string url_;
    double timeout_;
    std::string analyticsFile_;
    std::function<void(int)> checkDone_;
    std::function<void(FetchEnd)> fetchDone_;
    std::unique_ptr<nk::HttpRequest> request_;
    LastFetchStatus status_ = LastFetchStatus::Pending;
    FetchFailureReason failure_ = FetchFailureReason::None;
    std::string error_;
    nlohmann::json fetched_, active_;
    bool haveFetched_ = false;
};

// The integer in a remote text: optional sign and decimal digits only, in 32-bit range.
[[nodiscard]] std::optional<int32_t> ParseRemoteInt32(const std::string& text);

}  // namespace nockout
