/*
 * Turns authored and stored number texts into integers and forgives nothing. A text is cut at its
 * separator, and each piece must then be a whole decimal integer within range; otherwise a
 * FormatError quoting the offending text is thrown. ParseInts settles the number of pieces before
 * it reads the first of them.
 */
#include "data/text_format.h"

#include <charconv>
#include <limits>

#include "data/format_error.h"

namespace nockout::text {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is always a part, even when empty: "" gives one
            // empty part and "1::2" gives "1", "" and "2". The parts are views into the caller's
            // text.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

int64_t ParseInt64(std::string_view part) {
    int64_t value = 0;
    const char* first = part.data();
    const char* last = part.data() + part.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars stops quietly at the first character it can't use, so "12x" reads as 12 and only
    // the end check refuses it.
    if (part.empty() || ec != std::errc() || end != last) {
        throw FormatError("\"" + std::string(part) + "\" is not an integer");
    }
    return value;
}

int32_t ParseInt32(std::string_view part) {
    const int64_t v = ParseInt64(part);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        throw FormatError("\"" + std::string(part) + "\" is out of range");
    }
    return static_cast<int32_t>(v);
}

std::vector<int32_t> ParseInts(std::string_view text, char separator, size_t count) {
    const auto parts = Split(text, separator);
    if (parts.size() != count) {
        throw FormatError("\"" + std::string(text) + "\" is not " + std::to_string(count) +
                          " integers joined by '" + separator + "'");
    }
    std::vector<int32_t> values;
    values.reserve(count);
    for (auto p : parts) values.push_back(ParseInt32(p));
    return values;
}

}  // namespace nockout::text
