#pragma once
// Plain HTTP(S) GET requests on a worker thread (libcurl). The game thread starts a request and
// polls it once a frame; the answer is handed over whole, so nothing of the game runs on the
// worker.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace nk {

struct HttpResult {
    enum class Outcome { Ok, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    long status = 0;        // the HTTP status when an answer came
    std::string body;       // the answer's body (capped at kMaxBody)
    std::string error;      // why it failed, for the log
    bool timedOut = false;
    [[nodiscard]] bool Ok() const noexcept { return outcome == Outcome::Ok; }
};

// One GET request in flight. Only http:// and https:// addresses are followed; redirects are not.
class HttpRequest {
public:
    static constexpr size_t kMaxBody = 256 * 1024;

    // Starts the request at once; `timeoutSeconds` bounds the whole exchange.
    HttpRequest(std::string url, double timeoutSeconds);
    ~HttpRequest();  // cancels and waits for the worker (bounded by the timeout)
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // The answer once the worker is done; nullopt while it still runs.
    [[nodiscard]] std::optional<HttpResult> Poll();
    [[nodiscard]] bool Done() const noexcept { return done_.load(); }
    // Asks the worker to stop; the result then reads Cancelled.
    void Cancel() noexcept { cancel_.store(true); }
    // Waits for the worker (bounded by the timeout) and returns the answer; nullopt when it was
    // already taken.
    [[nodiscard]] std::optional<HttpResult> Wait();

private:
    void run();
    std::string url_;
    double timeout_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    bool taken_ = false;
    HttpResult result_;
    std::thread worker_;
};

// Blocking form, for tools and the worker itself.
[[nodiscard]] HttpResult http_get(const std::string& url, double timeoutSeconds,
                                  const std::atomic<bool>* cancel = nullptr);

}  // namespace nk
