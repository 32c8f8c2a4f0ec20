#pragma once
// Plain HTTP(S) GET requests on a worker thread (libcurl; in a browser build, the page's fetch,
// answered between frames). The game thread starts a request and polls it once a frame; the
// answer is handed over whole. A request may bring a reader that runs on the worker once the
// answer is in (parsing a large body there keeps it off the frame).
#include <any>
#include <atomic>
#include <chrono>
#include <functional>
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
    std::any read;          // what the request's reader made of the answer, on the worker
    [[nodiscard]] bool Ok() const noexcept { return outcome == Outcome::Ok; }
};

// One GET request in flight. Only http:// and https:// addresses are followed; redirects are not.
class HttpRequest {
public:
    static constexpr size_t kMaxBody = 256 * 1024;
    // The longest the game waits for a worker it cancelled; one still stuck in the network after
    // that is left to end on its own (it holds nothing of the game).
    static constexpr std::chrono::milliseconds kCancelWait{100};
    // Runs on the worker on an answer that came (Ok); it may fill `read` or turn the result into
    // a failure.
    using Reader = std::function<void(HttpResult&)>;

    // Starts the request at once; `timeoutSeconds` bounds the whole exchange.
    HttpRequest(std::string url, double timeoutSeconds, Reader reader = {});
    ~HttpRequest();  // cancels; waits for the worker at most kCancelWait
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
    // Shared with the worker, so a worker left running after a cancel never reads a freed request.
    struct Shared {
        std::string url;
        double timeout = 0;
        Reader reader;
        std::atomic<bool> done{false};
        std::atomic<bool> cancel{false};
        HttpResult result;
        void* fetch = nullptr;  // the browser's request in flight (a browser build has no worker)
    };
    static void finished(void* fetch, bool success);  // the browser's answer came
    std::shared_ptr<Shared> shared_;
    std::atomic<bool>& done_;
    std::atomic<bool>& cancel_;
    bool taken_ = false;
    std::thread worker_;
};

// Blocking form, for tools and the worker itself.
[[nodiscard]] HttpResult http_get(const std::string& url, double timeoutSeconds,
                                  const std::atomic<bool>* cancel = nullptr);

}  // namespace nk
