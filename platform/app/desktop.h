#pragma once
// What the desktop offers the game's phone services: the clipboard and the desktop's opener for
// web addresses (xdg-open).
#include <filesystem>
#include <string>

namespace nk {

// Puts the text on the system clipboard when a window is open; the last text is kept either way.
void set_clipboard_text(const std::string& text);
[[nodiscard]] std::string clipboard_text();

// Shows an error in a message window of its own when a display exists: the desktop entry starts
// the game without a terminal, so a player would otherwise see it simply not start. Waits until
// the window is closed. False when there is no display to show it on.
bool show_error_window(const std::string& title, const std::string& message);

enum class OpenResult { Opened, NoOpener, Refused };

// Opens an http:// or https:// address with xdg-open (found on PATH), without a shell and
// without waiting for it. Anything else is refused; a missing opener is reported, not guessed.
OpenResult open_url(const std::string& url);

// Hands a picture and its text to the system's share sheet. False when there is none (a desktop):
// the game then shows its own sheet. In a browser: the page's share sheet, else a download.
bool share_with_system(const std::filesystem::path& picture, const std::string& subject, const std::string& text);

}  // namespace nk
