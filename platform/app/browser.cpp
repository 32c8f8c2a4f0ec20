// The browser build's page: IndexedDB storage, messages, tabs, sharing and the page's life cycle.
#ifdef __EMSCRIPTEN__
#include "platform/app/browser.h"

#include <emscripten.h>

#include <utility>

#include "platform/core/log.h"

namespace {

// Holds the callback between MountStorage and the page's answer; nockout_storage_mounted empties
// it.
std::function<void(const std::string&)> g_storage_ready;
bool g_storage_pending = false;
// Unlike the storage callback it stays set after a call, since a page can be hidden and shown many
// times in a run.
std::function<void(bool)> g_on_hidden;

}  // namespace

extern "C" {

// Declared ahead of its EM_JS definition because nockout_storage_mounted below already calls it.
int nk_storage_error(char* buffer, int size);

// Called by the page's script once IndexedDB has been read (0) or could not be (1).
EMSCRIPTEN_KEEPALIVE void nockout_storage_mounted(int failed) {
    std::string error;
    if (failed) {
        char buffer[512] = {};
        // The script leaves its reason in Module before calling here. At most 511 bytes of it
        // arrive, plus the closing zero.
        nk_storage_error(buffer, sizeof buffer);
        // An empty text means success to the callback, so a failure without a reason still needs
        // words.
        error = buffer[0] ? buffer : "the browser storage cannot be read";
    }
    // Cleared before the callback runs, so the callback already sees StoragePending() as false.
    g_storage_pending = false;
    // Taken out before it is called: a second answer finds nothing to call, and a callback that
    // mounts again does not have its new one wiped.
    auto ready = std::exchange(g_storage_ready, {});
    if (ready) ready(error);
}

// Called by the page's script when the page is hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void nockout_page_hidden(int hidden) {
    // The write-back is asked for before the callback runs, so a callback that writes files should
    // ask for its own afterwards.
    if (hidden) nk::browser::PersistStorage();
    if (g_on_hidden) g_on_hidden(hidden != 0);
}

}  // extern "C"

// clang-format off
EM_JS(void, nk_mount_storage, (const char* dir), {
    var path = UTF8ToString(dir);
    if (typeof indexedDB === "undefined") {
        // Node, or a browser without IndexedDB: the folder lives in memory for this run.
        try { FS.mkdir(path); } catch (e) {}
        console.warn("nockout: no IndexedDB here; progress is kept for this visit only");
        // This answer comes while MountStorage is still running, not in a later task.
        _nockout_storage_mounted(0);
        return;
    }
    var fail = function(why) {
        // Stored before the call, because nockout_storage_mounted reads it back through
        // nk_storage_error.
        Module.nockoutStorageError = String(why);
        _nockout_storage_mounted(1);
    };
    try {
        // mkdir throws when the folder already exists; the inner try keeps that from counting as a
        // failed mount.
        try { FS.mkdir(path); } catch (e) {}
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        fail("the browser storage cannot be opened (" + e + ")");
        return;
    }
    FS.syncfs(true, function(err) {
        // With true, syncfs copies from IndexedDB into the folder in memory, so the answer must
        // wait for this callback: before it the folder may look empty.
        if (err) fail("the browser storage cannot be read (" + (err.message || err) + ")");
        else _nockout_storage_mounted(0);
    });
});

EM_JS(int, nk_storage_error, (char* buffer, int size), {
    stringToUTF8(String(Module.nockoutStorageError || ""), buffer, size);
    return 0;
});

// Runs one write-back at a time and folds requests made meanwhile into a single further pass:
// three calls during a running pass lead to one more, not three. The state lives in
// Module.nockoutSync, made on the first request.
EM_JS(void, nk_persist_storage, (), {
    var s = Module.nockoutSync || (Module.nockoutSync = {busy: false, again: false, done: true});
    s.done = false;
    if (s.busy) { s.again = true; return; }
    var run = function() {
        s.busy = true;
        // Cleared before the pass starts, so a request arriving during it sets the flag again and
        // is not lost.
        s.again = false;
        FS.syncfs(false, function(err) {
            s.busy = false;
            if (err) console.warn("nockout: the saved game could not be written to the browser storage: " + err);
            // With a pass still owed, done stays false. After a failed last pass it stays false
            // too, until a later request succeeds; nothing retries by itself.
            if (s.again) run();
            else s.done = !err;
        });
    };
    run();
});

// Before the first request there is no state object, and that counts as persisted.
EM_JS(int, nk_storage_persisted, (), {
    return !Module.nockoutSync || Module.nockoutSync.done ? 1 : 0;
});

EM_JS(void, nk_show_message, (const char* text), {
    var t = UTF8ToString(text);
    if (typeof document === "undefined") { console.error(t); return; }
    var canvas = document.getElementById("canvas");
    if (canvas) canvas.style.display = "none";
    if (typeof window.nockoutShowMessage === "function") { window.nockoutShowMessage(t); return; }
    var m = document.getElementById("message");
    if (!m) {
        // Created with the id looked up above, so a later message replaces this text instead of
        // adding a second box.
        m = document.createElement("div");
        m.id = "message";
        document.body.appendChild(m);
    }
    m.textContent = t;
    m.style.display = "block";
});

// The opener link is cut after opening, so the new page cannot reach this one. Passing "noopener"
// to window.open would return null even on success, which here means blocked.
EM_JS(int, nk_open_tab, (const char* url), {
    if (typeof window === "undefined") return 0;
    var w = window.open(UTF8ToString(url), "_blank");
    if (!w) return 0;
    try { w.opener = null; } catch (e) {}
    return 1;
});

// Returns 1 once the share sheet has been asked for or a download started; it does not wait to
// learn whether the player finished either.
EM_JS(int, nk_share_picture, (const char* file, const char* text), {
    var path = UTF8ToString(file);
    var words = UTF8ToString(text);
    var data;
    try { data = FS.readFile(path); } catch (e) { return 0; }
    if (typeof document === "undefined") return 0;
    var name = path.substring(path.lastIndexOf("/") + 1) || "nockout.png";
    var blob = new Blob([data], {type: "image/png"});
    var download = function() {
        var a = document.createElement("a");
        a.href = URL.createObjectURL(blob);
        // Only the part after the last slash: "/data/win.png" is saved as win.png.
        a.download = name;
        document.body.appendChild(a);
        a.click();
        // The browser may still be reading the blob after click() returns, so its address is kept
        // for ten seconds before the memory is released.
        setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 10000);
    };
    try {
        var picture = new File([blob], name, {type: "image/png"});
        // Asked with the file itself, since a browser may share text but not files. If building
        // the File throws, the catch leads to the download as well.
        if (navigator.share && navigator.canShare && navigator.canShare({files: [picture]})) {
            navigator.share({files: [picture], text: words}).catch(function(e) {
                // The player closing the sheet is not a failure; a refused sheet falls back.
                if (!e || e.name !== "AbortError") download();
            });
            return 1;
        }
    } catch (e) {}
    download();
    return 1;
});

EM_JS(void, nk_watch_page, (), {
    if (typeof document === "undefined") return;
    var audio = function(on) {
        // Looked up at every call, because the sound device may open after the page is already
        // being watched.
        var ctx = Module.SDL2 && Module.SDL2.audioContext;
        if (!ctx) return;
        if (on && ctx.state !== "running") ctx.resume().catch(function() {});
        if (!on && ctx.state === "running") ctx.suspend().catch(function() {});
    };
    var shownNow = true;
    var hidden = function(h) {
        // Leaving a tab and then closing it gives visibilitychange and pagehide, so onHidden(true)
        // can come twice in a row. A repeated "shown" is dropped.
        if (h === !shownNow) { if (h) _nockout_page_hidden(1); return; }  // write back again on unload
        shownNow = !h;
        audio(!h);
        _nockout_page_hidden(h ? 1 : 0);
    };
    document.addEventListener("visibilitychange", function() { hidden(document.visibilityState === "hidden"); });
    window.addEventListener("pagehide", function() { hidden(true); });
    window.addEventListener("pageshow", function(e) { if (e.persisted) hidden(false); });
    var asked = false;
    var lock = function() {
        // Browsers commonly grant the lock only in fullscreen, so it is tried after that request
        // has succeeded, or when there is none to make.
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function() {});
    };
    // Sound and fullscreen need a gesture of the player's: the first touch or click gives it.
    var gesture = function() {
        // Sound is resumed at each gesture while the page is shown, but fullscreen is asked for
        // once, so a player who leaves it is not forced back.
        if (shownNow) audio(true);
        if (asked) return;
        asked = true;
        var el = document.documentElement;
        var ask = el.requestFullscreen || el.webkitRequestFullscreen;
        if (!ask || document.fullscreenElement) { lock(); return; }
        try {
            var p = ask.call(el, {navigationUI: "hide"});
            // Older prefixed versions return no promise; the lock is then tried at once.
            if (p && p.then) p.then(lock, function() {});
            else lock();
        } catch (e) {}
    };
    window.addEventListener("touchend", gesture, true);
    window.addEventListener("mouseup", gesture, true);
    window.addEventListener("keydown", gesture, true);
});

// Module.nockoutPages holds a promise of one buffer and a list of [name, length] pairs, the files
// lying end to end in list order. Lengths 100 and 50 give slices starting at 0 and 100, and need
// exactly 150 bytes.
EM_JS(void, nk_place_shipped_pages, (const char* dir), {
    var pages = typeof Module !== "undefined" ? Module.nockoutPages : null;
    Module.nockoutPagesPending = false;
    if (!pages || !pages.data || !Array.isArray(pages.files)) return;
    var path = UTF8ToString(dir);
    var download = pages.data;
    pages.data = null;  // nothing but the files below keeps the download once it is placed
    Module.nockoutPagesPending = true;
    download.then(function(buffer) {
        // Checked before any file is made: with a wrong length the slices would not match their
        // names.
        var total = pages.files.reduce(function(n, f) { return n + f[1]; }, 0);
        if (!(buffer instanceof ArrayBuffer) || buffer.byteLength !== total)
            throw new Error("expected " + total + " bytes, got " + (buffer ? buffer.byteLength : "none"));
        try { FS.mkdir(path); } catch (e) {}
        var at = 0;
        pages.files.forEach(function(f) {
            // The file owns its slice of the download: no copy is made.
            FS.createDataFile(path, f[0], new Uint8Array(buffer, at, f[1]), true, false, true);
            at += f[1];
        });
    }).catch(function(e) {
        console.warn("nockout: the pictures' pages did not arrive (" + e + "); they are painted here");
    }).then(function() {
        // Follows the catch, so it runs after success and failure alike; otherwise the atlas would
        // go on waiting for pages that never come.
        Module.nockoutPagesPending = false;
    });
});

EM_JS(int, nk_shipped_pages_pending, (), {
    return Module.nockoutPagesPending ? 1 : 0;
});

// Deletes every file in the folder, whoever put it there. All slices share one buffer, so a single
// remaining file would keep the whole download in memory.
EM_JS(void, nk_release_shipped_pages, (const char* dir), {
    var path = UTF8ToString(dir);
    var names = [];
    try { names = FS.readdir(path); } catch (e) { return; }
    names.forEach(function(n) {
        if (n === "." || n === "..") return;
        try { FS.unlink(path + "/" + n); } catch (e) {}
    });
    if (Module.nockoutPages) Module.nockoutPages.files = [];
});

// The pointers are byte addresses in the wasm memory; shifting by 3 gives the index of an 8-byte
// double, so address 4096 is HEAPF64[512].
EM_JS(void, nk_page_size, (double* w, double* h, double* ratio), {
    var hasWindow = typeof window !== "undefined";
    HEAPF64[w >> 3] = hasWindow ? window.innerWidth : 1280;
    HEAPF64[h >> 3] = hasWindow ? window.innerHeight : 720;
    HEAPF64[ratio >> 3] = hasWindow && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
});
// clang-format on

namespace nk::browser {

void MountStorage(std::function<void(const std::string& error)> ready) {
    // Both are set before the script runs, since it can answer before nk_mount_storage returns; a
    // flag set afterwards would then stay true.
    g_storage_ready = std::move(ready);
    g_storage_pending = true;
    nk_mount_storage(kDataDir);
}

bool StoragePending() noexcept { return g_storage_pending; }

void PersistStorage() noexcept { nk_persist_storage(); }

bool StoragePersisted() noexcept { return nk_storage_persisted() != 0; }

void ShowMessage(const std::string& text) {
    log_error(text);
    nk_show_message(text.c_str());
}

bool OpenInNewTab(const std::string& url) { return nk_open_tab(url.c_str()) != 0; }

bool SharePicture(const std::string& pngFile, const std::string& text) {
    return nk_share_picture(pngFile.c_str(), text.c_str()) != 0;
}

void WatchPage(std::function<void(bool hidden)> onHidden) {
    // Each call adds another set of page listeners while only the last callback is kept, so call
    // this once per run.
    g_on_hidden = std::move(onHidden);
    nk_watch_page();
}

void PlaceShippedPages(const std::string& dir) { nk_place_shipped_pages(dir.c_str()); }

bool ShippedPagesPending() noexcept { return nk_shipped_pages_pending() != 0; }

void ReleaseShippedPages(const std::string& dir) { nk_release_shipped_pages(dir.c_str()); }

void PageSize(double& cssWidth, double& cssHeight, double& pixelRatio) {
    nk_page_size(&cssWidth, &cssHeight, &pixelRatio);
}

}  // namespace nk::browser
#endif
