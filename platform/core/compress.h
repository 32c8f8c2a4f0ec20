#pragma once
// Byte streams squeezed with deflate (zlib), for files that must stay small (match recordings).
#include <optional>
#include <string>

namespace nk {

[[nodiscard]] std::string deflate_bytes(const std::string& raw);
// nullopt when the data is not a deflate stream or is cut short; `limit` caps the unpacked size.
[[nodiscard]] std::optional<std::string> inflate_bytes(const std::string& packed, size_t limit = 64u << 20);

}  // namespace nk
