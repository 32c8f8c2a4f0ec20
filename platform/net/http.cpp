// The desktop's requests: libcurl on a worker thread. The browser build has its own (http_fetch.cpp).
#ifndef __EMSCRIPTEN__
#include "platform/net/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

namespace nk {

namespace {

// libcurl and the libraries it brings (TLS, compression, name lookup and more: most of the
// libraries the game would load) are opened the first time a request is made, not at start-up:
// a game without a remote settings address never loads them.
struct Curl {
    // Stays false unless all the pointers below were bound; http_get checks it before using one
    // and reports why otherwise.
    bool ok = false;
    std::string why;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

template <class F>
bool bind(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

const Curl& curl_library() {
    // Loaded once per process and shared by all workers. A failure is kept too: later requests get
    // the same reason without another attempt.
    static Curl c;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            // dlerror may return null, which std::string must not be given.
            const char* e = dlerror();
            c.why = std::string("the HTTP client library could not be loaded (") + (e ? e : "libcurl.so.4") + ")";
            return;
        }
        // The chain stops at the first name that is not found, so the pointers after it stay null.
        c.ok = bind(lib, "curl_global_init", c.global_init) && bind(lib, "curl_easy_init", c.easy_init) &&
               bind(lib, "curl_easy_setopt", c.easy_setopt) && bind(lib, "curl_easy_perform", c.easy_perform) &&
               bind(lib, "curl_easy_getinfo", c.easy_getinfo) && bind(lib, "curl_easy_cleanup", c.easy_cleanup) &&
               bind(lib, "curl_easy_strerror", c.easy_strerror);
        if (!c.ok) {
            c.why = "the HTTP client library lacks a function the game needs";
            return;
        }
        // Run inside the once block, so global set-up is over before any worker asks for an easy
        // handle.
        c.global_init(CURL_GLOBAL_DEFAULT);
    });
    return c;
}

// What the two callbacks share with http_get for one transfer; it lives on that call's stack.
struct Sink {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never exceeds the cap of 262144 bytes. With 262000
    // held, a chunk of 144 still fits and one of 145 stops the transfer.
    if (sink->body.size() + n > HttpRequest::kMaxBody) {
        sink->tooLarge = true;
        return 0;  // stops the transfer
    }
    sink->body.append(data, n);
    return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    // A non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK, which http_get
    // reports as Cancelled.
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

bool plain_web_address(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

HttpResult http_get(const std::string& url, double timeoutSeconds, const std::atomic<bool>* cancel) {
    HttpResult r;
    if (!plain_web_address(url)) {
        r.error = "not an http:// or https:// address";
        return r;
    }
    const Curl& lib = curl_library();
    if (!lib.ok) {
        r.error = lib.why;
        return r;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        r.error = "the HTTP client could not start";
        return r;
    }
    Sink sink;
    sink.cancel = cancel;
    char errbuf[CURL_ERROR_SIZE] = {0};
    // 2.5 seconds becomes 2500. Anything under a millisecond truncates to 0, which libcurl takes
    // as no overall limit.
    const long ms = static_cast<long>(timeoutSeconds * 1000.0);
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is therefore an answer of its own, and a 301 ends below as the error "HTTP status
    // 301".
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // safe on a worker thread
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // Progress calls are off by default; without this line on_progress would not run and cancel
    // would go unnoticed.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "nockout");
    const CURLcode code = lib.easy_perform(curl);
    // Must be read before the cleanup frees the handle. It is read after a failed transfer too, so
    // status can be set on a result that is not Ok.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    lib.easy_cleanup(curl);

    if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.outcome = HttpResult::Outcome::Cancelled;
        r.error = "cancelled";
        return r;
    }
    if (code != CURLE_OK) {
        r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        // The size limit is tested first because libcurl itself only knows that the write callback
        // refused data. Its detailed message comes next, and the generic text for the code is used
        // when that buffer is empty.
        r.error = sink.tooLarge ? "the answer is larger than " + std::to_string(HttpRequest::kMaxBody) + " bytes"
                                : (errbuf[0] ? std::string(errbuf) : std::string(lib.easy_strerror(code)));
        return r;
    }
    if (r.status < 200 || r.status >= 300) {
        r.error = "HTTP status " + std::to_string(r.status);
        return r;
    }
    r.outcome = HttpResult::Outcome::Ok;
    r.body = std::move(sink.body);
    return r;
}

// done_ and cancel_ refer into the shared block, so shared_ has to be initialised before them. The
// worker captures its own shared_ptr and not the request, which lets it outlive the request.
HttpRequest::HttpRequest(std::string url, double timeoutSeconds, Reader reader)
    : shared_(std::make_shared<Shared>()), done_(shared_->done), cancel_(shared_->cancel) {
    shared_->url = std::move(url);
    shared_->timeout = timeoutSeconds;
    shared_->reader = std::move(reader);
    worker_ = std::thread([s = shared_] {
        s->result = http_get(s->url, s->timeout, &s->cancel);
        // The reader runs before done is set, so the polling thread cannot see a half-read result.
        if (s->result.Ok() && s->reader && !s->cancel.load()) s->reader(s->result);
        s->done.store(true);  // publishes result to the polling thread
    });
}

HttpRequest::~HttpRequest() {
    Cancel();
    if (!worker_.joinable()) return;
    // libcurl looks at the cancel flag about once a second while a server is silent: the game does
    // not wait that long to close.
    const auto until = std::chrono::steady_clock::now() + kCancelWait;
    while (!done_.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Once done is set the worker has only to return, so this join is short.
    if (done_.load()) worker_.join();
    else worker_.detach();
}

std::optional<HttpResult> HttpRequest::Wait() {
    if (taken_) return std::nullopt;
    // The join is what makes the result complete here; done_ need not be checked.
    if (worker_.joinable()) worker_.join();
    taken_ = true;
    return std::move(shared_->result);
}

std::optional<HttpResult> HttpRequest::Poll() {
    if (taken_ || !done_.load()) return std::nullopt;
    // The result is moved out, so it can be taken only once, by either Poll or Wait.
    taken_ = true;
    if (worker_.joinable()) worker_.join();
    return std::move(shared_->result);
}

}  // namespace nk
#endif
