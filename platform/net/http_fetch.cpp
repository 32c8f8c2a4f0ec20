// The browser build's requests: the page's fetch (emscripten_fetch), answered between frames on
// the game thread. Another host's address needs its CORS consent, as any page's request does.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>

#include "platform/net/http.h"

namespace nk {

namespace {

bool plain_web_address(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

HttpResult answer_of(const emscripten_fetch_t* f) {
    HttpResult r;
    r.status = f->status;
    if (f->status == 0) {
        r.error = "no answer (offline, refused, timed out or not allowed by the server's CORS headers)";
        return r;
    }
    if (f->status < 200 || f->status >= 300) {
        r.error = "HTTP status " + std::to_string(f->status);
        return r;
    }
    if (f->numBytes > HttpRequest::kMaxBody) {
        r.error = "the answer is larger than " + std::to_string(HttpRequest::kMaxBody) + " bytes";
        return r;
    }
    r.outcome = HttpResult::Outcome::Ok;
    r.body.assign(f->data, static_cast<size_t>(f->numBytes));
    return r;
}

}  // namespace

HttpResult http_get(const std::string& url, double, const std::atomic<bool>*) {
    HttpResult r;
    r.error = plain_web_address(url) ? "a browser page cannot wait for an answer; use HttpRequest"
                                     : "not an http:// or https:// address";
    return r;
}

HttpRequest::HttpRequest(std::string url, double timeoutSeconds, Reader reader)
    : shared_(std::make_shared<Shared>()), done_(shared_->done), cancel_(shared_->cancel) {
    shared_->url = std::move(url);
    shared_->timeout = timeoutSeconds;
    shared_->reader = std::move(reader);
    if (!plain_web_address(shared_->url)) {
        shared_->result.error = "not an http:// or https:// address";
        done_.store(true);
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(timeoutSeconds > 0 ? timeoutSeconds * 1000.0 : 0);
    // The callbacks hold the shared part, never the request: a request gone before its answer
    // leaves them nothing freed to touch.
    attr.userData = new std::shared_ptr<Shared>(shared_);
    attr.onsuccess = [](emscripten_fetch_t* f) { finished(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { finished(f, false); };
    shared_->fetch = emscripten_fetch(&attr, shared_->url.c_str());
}

void HttpRequest::finished(void* fetch, bool success) {
    auto* f = static_cast<emscripten_fetch_t*>(fetch);
    auto* holder = static_cast<std::shared_ptr<Shared>*>(f->userData);
    Shared& s = **holder;
    s.result = answer_of(f);
    if (!success && s.result.Ok()) {  // an error callback never carries an answer to use
        s.result.outcome = HttpResult::Outcome::Failed;
        s.result.error = "the request failed";
    }
    if (!success) s.result.timedOut = f->status == 0 && s.timeout > 0;
    if (s.result.Ok() && s.reader && !s.cancel.load()) s.reader(s.result);
    s.done.store(true);
    s.fetch = nullptr;
    emscripten_fetch_close(f);
    delete holder;
}

HttpRequest::~HttpRequest() {
    // Closing a request in flight aborts it; its callbacks then never come.
    if (shared_ && shared_->fetch) emscripten_fetch_close(static_cast<emscripten_fetch_t*>(shared_->fetch));
}

std::optional<HttpResult> HttpRequest::Wait() {
    if (taken_) return std::nullopt;
    taken_ = true;
    if (!done_.load()) {
        // A page cannot wait for the network: what is not here yet is given up.
        if (shared_->fetch) emscripten_fetch_close(static_cast<emscripten_fetch_t*>(shared_->fetch));
        shared_->fetch = nullptr;
        HttpResult r;
        r.outcome = HttpResult::Outcome::Cancelled;
        r.error = "cancelled";
        return r;
    }
    if (cancel_.load()) shared_->result.outcome = HttpResult::Outcome::Cancelled;
    return std::move(shared_->result);
}

std::optional<HttpResult> HttpRequest::Poll() {
    if (taken_ || !done_.load()) return std::nullopt;
    taken_ = true;
    if (cancel_.load()) shared_->result.outcome = HttpResult::Outcome::Cancelled;
    return std::move(shared_->result);
}

}  // namespace nk
#endif
