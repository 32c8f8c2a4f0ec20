/*
 * Picks the folder that authored content is loaded from and reads whole files as text. One read
 * function treats a missing file as an ordinary answer and the throwing one is built on it, so
 * both report a folder or an unreadable file with the same ContentError.
 */
#include "platform/content_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace nk {

std::filesystem::path content_dir(const std::filesystem::path& fallback) {
    const char* dir = std::getenv("NOCKOUT_CONTENT_DIR");
    // A variable that is set but empty counts as unset, and the search goes on.
    if (dir && *dir) return dir;
#ifdef NOCKOUT_INSTALLED_CONTENT
    // An installed game keeps its content beside its program: <prefix>/bin and <prefix>/share.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = (exe.parent_path() / NOCKOUT_INSTALLED_CONTENT).lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
#endif
    return fallback;
}

std::string read_text_file(const std::filesystem::path& file) {
    auto text = read_text_file_if_exists(file);
    if (!text) throw ContentError(file.string() + ": file is missing");
    return std::move(*text);
}

std::optional<std::string> read_text_file_if_exists(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Tested before ec, because status() may set ec for a missing file too, and that case must
    // give nullopt, not a throw.
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (ec) throw ContentError(file.string() + ": cannot be read: " + ec.message());
    // On Linux a folder can be opened for reading and fails only at the first read, so it is
    // caught here by its type.
    if (std::filesystem::is_directory(status)) throw ContentError(file.string() + ": is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string() + ": cannot be read: " + std::strerror(errno));
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) throw ContentError(file.string() + ": cannot be read: " + std::strerror(errno));
    return std::move(out).str();
}

}  // namespace nk
