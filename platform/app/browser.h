#pragma once
// The page around the game when it runs in a web browser (a WebAssembly build): the folder kept in
// the browser's storage, messages shown on the page, new tabs, and the page's life cycle. Only the
// browser build has these; the desktop never calls them.
#ifdef __EMSCRIPTEN__
#include <functional>
#include <string>

namespace nk::browser {

// The folder kept in IndexedDB (the player's store and the picture cache live under it).
inline constexpr const char* kDataDir = "/data";

// Mounts kDataDir on IndexedDB and reads what the last visit left there. `ready` is called once,
// from a later browser task: with an empty text when the folder is there, else with why not.
void MountStorage(std::function<void(const std::string& error)> ready);
// Whether a mount has been asked for and its answer has not come yet.
[[nodiscard]] bool StoragePending() noexcept;

// Writes kDataDir back to IndexedDB. Cheap to call after every write: while one write-back is on
// its way, the next is held and started when it ends, so nothing written is left out.
void PersistStorage() noexcept;
// Whether every write-back asked for has reached IndexedDB.
[[nodiscard]] bool StoragePersisted() noexcept;

// Puts `text` on the page in place of the game (the page's nockoutShowMessage when it has one,
// else its #message element) and hides the canvas.
void ShowMessage(const std::string& text);

// Opens an address in a new tab (the store page). False when the browser blocked it.
bool OpenInNewTab(const std::string& url);

// Hands a picture and a text to the system's share sheet where the browser has one, else
// downloads the picture. False when the picture could not be read.
bool SharePicture(const std::string& pngFile, const std::string& text);

// Listens to the page: on hide (or unload) the storage is written back and `onHidden(true)` is
// called, on return `onHidden(false)`; the first touch or click asks for fullscreen and a
// landscape lock where the browser allows, and unlocks the sound.
void WatchPage(std::function<void(bool hidden)> onHidden);

// The pictures' pages painted when the game was built: the page starts downloading them with
// the game (Module.nockoutPages, the file list and the download); once they are here they are
// placed as files in `dir`. Pending while the download is under way; a page without them, or a
// download that failed, is not pending (the pictures are then painted here).
void PlaceShippedPages(const std::string& dir);
[[nodiscard]] bool ShippedPagesPending() noexcept;
// Deletes those files once they are read, so the download's memory is given back.
void ReleaseShippedPages(const std::string& dir);

// The page's size in CSS pixels and its device pixel ratio.
void PageSize(double& cssWidth, double& cssHeight, double& pixelRatio);

}  // namespace nk::browser
#endif
