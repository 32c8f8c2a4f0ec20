/*
 * Reads and writes whole files as raw bytes and writes text files line by line, reporting failure
 * by return value. LineWriter owns one C file handle: Open must succeed before Write can, and
 * Close, the destructor or another Open gives the handle up.
 */
#include "platform/core/byte_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace nk {

std::optional<std::string> read_bytes_file(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = file.string() + " is a folder";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return ss.str();
}

bool write_bytes_file(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
    const std::filesystem::path tmp = file.string() + ".part";
    {
        // This stream's scope ends before the rename, so the temporary is closed by the time it
        // takes the final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out while the result can still be checked; a failure first met in
        // the destructor, such as a full disk, would go unnoticed.
        out.flush();
        if (!out) {
            error = "cannot write " + file.string();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // The message is built before remove reuses ec and overwrites the reason.
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

LineWriter::~LineWriter() { Close(); }

bool LineWriter::Open(const std::filesystem::path& file, std::string& error) {
    Close();
    f_ = std::fopen(file.string().c_str(), "w");
    if (!f_) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool LineWriter::Write(const std::string& line) {
    if (!f_) return false;
    // The newline is tried only once the whole line was accepted. An empty line asks for 0 bytes
    // and gets 0, so it still writes its newline.
    return std::fwrite(line.data(), 1, line.size(), f_) == line.size() && std::fputc('\n', f_) != EOF;
}

bool LineWriter::Close() {
    // Nothing open counts as success, so Open and the destructor can call this unconditionally.
    if (!f_) return true;
    const bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
}

}  // namespace nk
