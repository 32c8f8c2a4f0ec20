/*
 * Fetches one JSON object over HTTP and serves its values by key, and appends an application-open
 * event to a local file. Answers are held until Poll, which runs the dependency check's
 * continuation and picks up a finished request. Fetch parses the body on its worker, finish turns
 * the outcome into a status and stores the document, and ActivateFetched makes it readable. Until
 * that call the getters keep answering from the values activated before, so a new fetch does not
 * change settings in the middle of use.
 */
#include "services/remote_settings.h"

#include <chrono>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/store/data_files.h"

namespace nockout {

namespace {

// The whole text must be one number that fits T. "12" gives 12, while "12a" stops before the end
// and "+" has no digits, so both give nullopt. A number too large for T is refused through the
// error code.
template <class T>
std::optional<T> parse_integer(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    if (*b == '+') ++b;  // "+5" reads as 5, as the platform's integer parser does
    T v{};
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || b == e) return std::nullopt;
    return v;
}

}  // namespace

std::optional<int32_t> ParseRemoteInt32(const std::string& text) { return parse_integer<int32_t>(text); }

HttpRemoteSettings::HttpRemoteSettings(std::string url, double timeoutSeconds, std::string analyticsFile)
    : url_(std::move(url)), timeout_(timeoutSeconds), analyticsFile_(std::move(analyticsFile)) {}

// Defined here because the header only declares HttpRequest, and the unique_ptr needs the complete
// type to delete it.
HttpRemoteSettings::~HttpRemoteSettings() = default;

void HttpRemoteSettings::CheckAndFixDependencies(std::function<void(int status)> done) {
    // Answered on the next poll, as the service's own check would be.
    checkDone_ = std::move(done);
}

void HttpRemoteSettings::LogAppOpen() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const long long secs = duration_cast<seconds>(now.time_since_epoch()).count();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // The stamp takes 20 characters and a terminator for a four-digit year, as in
    // "2024-01-02T03:04:05Z".
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    nlohmann::json event = {{"event", "app_open"}, {"time", stamp}, {"timestamp", secs}, {"app", "nockout"}};
    if (!nk::append_line(analyticsFile_, event.dump()))
        nk::log_warning("analytics: cannot write to " + analyticsFile_);
}

void HttpRemoteSettings::Fetch(double cacheLifetimeSeconds, std::function<void(FetchEnd)> done) {
    (void)cacheLifetimeSeconds;  // nothing is cached: every fetch asks the server
    fetchDone_ = std::move(done);
    status_ = LastFetchStatus::Pending;
    failure_ = FetchFailureReason::None;
    // The answer is parsed on the fetch worker: a large body never costs the game a frame.
    request_ = std::make_unique<nk::HttpRequest>(url_, timeout_, [](nk::HttpResult& r) {
        // The last argument turns exceptions off, so a malformed body gives a discarded value. For
        // that, or for JSON that is not an object, r.read stays unset and finish reports a fault.
        nlohmann::json doc = nlohmann::json::parse(r.body, nullptr, false);
        if (!doc.is_discarded() && doc.is_object()) r.read = std::move(doc);
    });
}

// The check is answered before the request is looked at, so a fetch started by the check's
// continuation gets its first poll in the same call.
void HttpRemoteSettings::Poll() {
    if (checkDone_) {
        int status = kDependencyAvailable;
        if (url_.empty()) status = kDependencyMissing;
        else if (url_.rfind("http://", 0) != 0 && url_.rfind("https://", 0) != 0) status = kDependencyInvalid;
        // The member is emptied before the call, so the continuation can ask for another check
        // without having it wiped afterwards.
        auto done = std::move(checkDone_);
        checkDone_ = nullptr;
        done(status);
    }
    if (!request_) return;
    std::optional<nk::HttpResult> r = request_->Poll();
    if (!r) return;
    // The request is dropped before finish runs, because the continuation may start a new fetch
    // and store it in request_.
    request_.reset();
    finish(std::move(*r));
}

void HttpRemoteSettings::CancelFetch() {
    if (!request_) return;
    // Whatever the worker still does, the game does not wait for the network to close.
    request_.reset();
    // Whatever came back, nothing of it is applied now: the game is going away.
    nk::HttpResult cancelled;
    cancelled.outcome = nk::HttpResult::Outcome::Cancelled;
    finish(std::move(cancelled));
}

// Every ending of a fetch comes through here. A cancelled or failed one leaves fetched_ and the
// active values untouched, so an earlier good answer survives.
void HttpRemoteSettings::finish(nk::HttpResult result) {
    const nk::HttpResult* r = &result;
    FetchEnd end;
    if (r->outcome == nk::HttpResult::Outcome::Cancelled) {
        end.cancelled = true;
        status_ = LastFetchStatus::Failure;
        failure_ = FetchFailureReason::Error;
        error_ = "cancelled";
    } else if (!r->Ok()) {
        end.faulted = true;
        status_ = LastFetchStatus::Failure;
        failure_ = FetchFailureReason::Error;
        error_ = r->error;
    } else {
        // The pointer form of any_cast returns null instead of throwing when the worker stored no
        // document.
        nlohmann::json* doc = std::any_cast<nlohmann::json>(&result.read);
        if (!doc) {
            end.faulted = true;
            status_ = LastFetchStatus::Failure;
            failure_ = FetchFailureReason::Error;
            error_ = "the answer is not one JSON object";
        } else {
            fetched_ = std::move(*doc);
            haveFetched_ = true;
            status_ = LastFetchStatus::Success;
        }
    }
    // error_ keeps its text after a later success, so the status is tested as well.
    if (!error_.empty() && status_ == LastFetchStatus::Failure) nk::log_debug("remote settings: " + error_);
    // Status and values are set by now, so the continuation can read them and activate at once. It
    // is moved out first so that a Fetch made inside it keeps its own continuation.
    if (auto done = std::move(fetchDone_)) {
        fetchDone_ = nullptr;
        done(end);
    }
}

// The new document replaces the active one as a whole, so keys it lacks are gone. A second call
// without another successful fetch returns false and changes nothing.
bool HttpRemoteSettings::ActivateFetched() {
    if (!haveFetched_) return false;
    active_ = std::move(fetched_);
    haveFetched_ = false;
    return true;
}

std::optional<int64_t> HttpRemoteSettings::GetLong(const std::string& key) const {
    if (!active_.is_object()) return std::nullopt;
    auto it = active_.find(key);
    if (it == active_.end()) return std::nullopt;
    // A number past the 64-bit signed range is refused, never wrapped around.
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // 5.0 reads as 5 and 5.5 is refused. The bound lies a little below 2^63, about 9.223e18,
        // so the cast cannot overflow.
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        return std::nullopt;
    }
    if (it->is_string()) return parse_integer<int64_t>(it->get<std::string>());
    return std::nullopt;
}

std::optional<std::string> HttpRemoteSettings::GetString(const std::string& key) const {
    if (!active_.is_object()) return std::nullopt;
    auto it = active_.find(key);
    if (it == active_.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // Numbers and booleans come back as their JSON text, so 5 gives "5" and true gives "true".
    // Null, arrays and objects give nullopt.
    if (it->is_number_integer() || it->is_boolean()) return it->dump();
    if (it->is_number_float()) return it->dump();
    return std::nullopt;
}

}  // namespace nockout
