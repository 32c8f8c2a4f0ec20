#include "data/json_reader.h"

#include <cmath>
#include <limits>

namespace nockout::json_reader {

Json ParseDocument(const std::string& text, const std::string& file) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        Fail(file, "", std::string("is not valid JSON: ") + e.what());
    }
}

const Json& Field(const Json& obj, const char* key, const std::string& file, const std::string& where) {
    if (!obj.is_object()) Fail(file, where, "is not an object");
    const auto it = obj.find(key);
    if (it == obj.end()) Fail(file, where, std::string("\"") + key + "\" is missing");
    return *it;
}

namespace {
int32_t as_int(const Json& v, const char* key, const std::string& file, const std::string& where) {
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
            return static_cast<int32_t>(n);
        }
    }
    if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}) {
        return static_cast<int32_t>(v.get<uint64_t>());
    }
    Fail(file, where, std::string("\"") + key + "\" is not a 32-bit integer");
}

float as_float(const Json& v, const char* key, const std::string& file, const std::string& where) {
    if (!v.is_number()) Fail(file, where, std::string("\"") + key + "\" is not a number");
    const float f = v.get<float>();
    if (!std::isfinite(f)) Fail(file, where, std::string("\"") + key + "\" is not a finite number");
    return f;
}
}  // namespace

int32_t Int(const Json& obj, const char* key, const std::string& file, const std::string& where) {
    return as_int(Field(obj, key, file, where), key, file, where);
}

float Float(const Json& obj, const char* key, const std::string& file, const std::string& where) {
    return as_float(Field(obj, key, file, where), key, file, where);
}

std::string String(const Json& obj, const char* key, const std::string& file, const std::string& where) {
    const Json& v = Field(obj, key, file, where);
    if (!v.is_string()) Fail(file, where, std::string("\"") + key + "\" is not a text");
    return v.get<std::string>();
}

const Json& Array(const Json& obj, const char* key, const std::string& file, const std::string& where) {
    const Json& v = Field(obj, key, file, where);
    if (!v.is_array()) Fail(file, where, std::string("\"") + key + "\" is not an array");
    return v;
}

int32_t IntOr(const Json& obj, const char* key, int32_t def, const std::string& file, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) return def;
    return as_int(obj.at(key), key, file, where);
}

float FloatOr(const Json& obj, const char* key, float def, const std::string& file, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) return def;
    return as_float(obj.at(key), key, file, where);
}

}  // namespace nockout::json_reader
