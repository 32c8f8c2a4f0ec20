#pragma once
// What the desktop offers the game's phone services: the clipboard and the desktop's opener for
// web addresses (xdg-open).
#include <string>

namespace nk {

// Puts the text on the system clipboard when a window is open; the last text is kept either way.
void set_clipboard_text(const std::string& text);
[[nodiscard]] std::string clipboard_text();

enum class OpenResult { Opened, NoOpener, Refused };

// Opens an http:// or https:// address with xdg-open (found on PATH), without a shell and
// without waiting for it. Anything else is refused; a missing opener is reported, not guessed.
OpenResult open_url(const std::string& url);

}  // namespace nk
