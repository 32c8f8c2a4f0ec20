#pragma once
// Whole files of bytes for the game's own records (match recordings, simulator tables). Game code
// never opens files itself.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace nk {

// The whole file, or nullopt (with `error` set) when it cannot be read.
[[nodiscard]] std::optional<std::string> read_bytes_file(const std::filesystem::path& file, std::string& error);
// Writes the file through a temporary beside it and a rename, so a reader never sees half a file.
// False (with `error` set) when it cannot be written.
bool write_bytes_file(const std::filesystem::path& file, const std::string& bytes, std::string& error);

// A file written line by line as it goes (a table of results); the lines reach the disk even if
// the run stops early.
class LineWriter {
public:
    LineWriter() = default;
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    bool Open(const std::filesystem::path& file, std::string& error);
    bool Write(const std::string& line);  // appends the line and a newline
    bool Close();
    [[nodiscard]] bool IsOpen() const noexcept { return f_ != nullptr; }

private:
    std::FILE* f_ = nullptr;
};

}  // namespace nk
