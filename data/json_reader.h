#pragma once
// Reading authored JSON with errors that name the file and the field:
//   "content/items.json: bows[3] (id 7): \"numArrow\" is not an integer"
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "platform/content_files.h"

namespace nockout::json_reader {

using Json = nlohmann::json;

[[noreturn]] inline void Fail(const std::string& file, const std::string& where, const std::string& what) {
    throw nk::ContentError(file + ": " + (where.empty() ? "" : where + ": ") + what);
}

[[nodiscard]] Json ParseDocument(const std::string& text, const std::string& file);

// Each reader fails when the key is missing or of the wrong type.
[[nodiscard]] const Json& Field(const Json& obj, const char* key, const std::string& file, const std::string& where);
[[nodiscard]] int32_t Int(const Json& obj, const char* key, const std::string& file, const std::string& where);
[[nodiscard]] float Float(const Json& obj, const char* key, const std::string& file, const std::string& where);
[[nodiscard]] std::string String(const Json& obj, const char* key, const std::string& file, const std::string& where);
[[nodiscard]] const Json& Array(const Json& obj, const char* key, const std::string& file, const std::string& where);

// Optional fields keep `def` when absent but still fail on a wrong type.
[[nodiscard]] int32_t IntOr(const Json& obj, const char* key, int32_t def, const std::string& file,
                            const std::string& where);
[[nodiscard]] float FloatOr(const Json& obj, const char* key, float def, const std::string& file,
                            const std::string& where);

}  // namespace nockout::json_reader
