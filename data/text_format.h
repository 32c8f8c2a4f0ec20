#pragma once
// Strict readers of the "1:2:3" and "1-2" texts the game stores and authors.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nockout::text {

[[nodiscard]] std::vector<std::string_view> Split(std::string_view text, char separator);

// A decimal integer with an optional leading '-', nothing else; throws FormatError.
[[nodiscard]] int64_t ParseInt64(std::string_view part);
[[nodiscard]] int32_t ParseInt32(std::string_view part);

// Exactly `count` integers joined by `separator`; throws FormatError.
[[nodiscard]] std::vector<int32_t> ParseInts(std::string_view text, char separator, size_t count);

}  // namespace nockout::text
