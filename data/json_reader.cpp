/*
 * Turns JSON text into a document and hands out its fields with checked types, failing through
 * Fail with the file and the place named. ParseDocument drives Builder through the library's event
 * parser; Builder keeps a stack of the containers still open, from which it both places the next
 * value and spells out the path to an error. The typed readers then work on the finished document:
 * Field finds the key, and as_int and as_float hold the range checks that required and optional
 * readers share. Errors leave by exception, so a caller that gets a value back needs no status
 * check.
 */
#include "data/json_reader.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace nockout::json_reader {

namespace {

// Builds the document like the library's own reader, but knows where it is, so that a number the
// library cannot hold (1e400) is reported with the field it stands in.
class Builder final : public nlohmann::json_sax<Json> {
public:
    explicit Builder(const std::string& file) : file_(file) {}

    bool null() override { return value(Json(nullptr)); }
    bool boolean(bool v) override { return value(Json(v)); }
    bool number_integer(number_integer_t v) override { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
    bool string(string_t& v) override { return value(Json(std::move(v))); }
    bool binary(binary_t& v) override { return value(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    // Both ways out throw, so a half-built document is not handed over and the end of the body is
    // never reached.
    bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& ex) override {
        const std::string where = path();
        // 406: a number out of the range of a double (1e400, -1e400).
        if (ex.id == 406) Fail(file_, where, std::string("the number ").append(last_token).append(" is too large"));
        (void)position;  // the library's message already says where
        Fail(file_, "", "is not valid JSON" + (where.empty() ? "" : " in " + where) + ": " + ex.what());
    }

    Json Take() { return std::move(root_); }

private:
    // The node points into the tree under root_, not at a copy. It stays valid because a new value
    // goes into the innermost open container, so an array with an open child cannot grow and move
    // that child.
    struct Open {
        Json* node;
        std::string key;
    };

    // Places a finished value, or a container that is still empty, and returns its address in the
    // tree for open() to push. A document that is a bare number meets an empty stack and becomes
    // the root itself.
    Json* put(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *open_.back().node;
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        // A key given twice keeps its last value: {"a":1,"a":2} ends with a = 2.
        Json& slot = top[open_.back().key];
        slot = std::move(v);
        return &slot;
    }
    bool value(Json&& v) {
        put(std::move(v));
        return true;
    }
    bool open(Json&& container) {
        open_.push_back({put(std::move(container)), {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    // The place being read: [0].levels[2].bat_dau
    std::string path() const {
        // For [{"levels":[{},{},{"bat_dau":1e400}]}] the stack holds the outer array (size 1,
        // child open: 0), an object at key levels, the inner array (size 3, child open: 2) and an
        // object at key bat_dau, which gives the path above.
        std::string out;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Open& o = open_[i];
            if (o.node->is_array()) {
                // An element still open is already in its array; a value being read is not yet.
                const size_t at = i + 1 < open_.size() ? o.node->size() - 1 : o.node->size();
                out.append("[").append(std::to_string(at)).append("]");
            } else {
                out.append(out.empty() ? "" : ".").append(o.key);
            }
        }
        return out;
    }

    // Held by reference, so the string given to the constructor must outlive the builder.
    const std::string& file_;
    Json root_;
    std::vector<Open> open_;
};

}  // namespace

Json ParseDocument(const std::string& text, const std::string& file) {
    Builder builder(file);
    // The returned flag can be ignored: the handlers above return true or throw, so coming back
    // from here means the whole text was read.
    Json::sax_parse(text, &builder);
    return builder.Take();
}

// The result refers into obj and is valid no longer than the document that holds it.
const Json& Field(const Json& obj, const char* key, const std::string& file, const std::string& where) {
    if (!obj.is_object()) Fail(file, where, "is not an object");
    const auto it = obj.find(key);
    if (it == obj.end()) Fail(file, where, std::string("\"") + key + "\" is missing");
    return *it;
}

namespace {
int32_t as_int(const Json& v, const char* key, const std::string& file, const std::string& where) {
    // Unsigned first: 18446744073709551615 read as a signed number would be -1.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}) {
            return static_cast<int32_t>(v.get<uint64_t>());
        }
    } else if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
            return static_cast<int32_t>(n);
        }
    }
    // The library counts unsigned numbers as integers too, so both branches above arrive here when
    // out of range: 3000000000 and -3000000000 are reported as too large, while 2.5 and even 1.0
    // fall through to the last message.
    if (v.is_number_integer()) {
        Fail(file, where, std::string("\"") + key + "\" is " + v.dump() + ", too large for a 32-bit integer");
    }
    Fail(file, where, std::string("\"") + key + "\" is not a 32-bit integer");
}

float as_float(const Json& v, const char* key, const std::string& file, const std::string& where) {
    if (!v.is_number()) Fail(file, where, std::string("\"") + key + "\" is not a number");
    const double d = v.get<double>();
    // Tested before the cast, because converting a double beyond the float range is undefined.
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > double{std::numeric_limits<float>::max()}) {
        Fail(file, where, std::string("\"") + key + "\" is too large for a 32-bit number");
    }
    return static_cast<float>(d);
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

// A key that is present but null does not count as absent: it reaches as_int and fails. An obj
// that is not an object gives def, where Int would fail.
int32_t IntOr(const Json& obj, const char* key, int32_t def, const std::string& file, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) return def;
    return as_int(obj.at(key), key, file, where);
}

float FloatOr(const Json& obj, const char* key, float def, const std::string& file, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) return def;
    return as_float(obj.at(key), key, file, where);
}

}  // namespace nockout::json_reader
