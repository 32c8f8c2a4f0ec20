#pragma once
// Errors of texts the game wrote into the settings store and can no longer read back.
#include <stdexcept>
#include <string>

namespace nockout {

// A text that is not in the expected format (thrown by the parsers, which do not know the key).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored value that no longer parses. Its message names the key and quotes the text. Whoever
// sees it must not write a default over the key: the player's data may still be recovered by hand.
class StoredDataError : public std::runtime_error {
public:
    StoredDataError(std::string key, const std::string& text, const std::string& why)
        : std::runtime_error("stored \"" + key + "\" cannot be read (" + why + "): \"" + quote(text) + "\""),
          key_(std::move(key)) {}
    [[nodiscard]] const std::string& key() const noexcept { return key_; }

private:
    // A long text (a full inventory) is cut so the message stays readable.
    static std::string quote(const std::string& text) {
        constexpr size_t kMax = 160;
        return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
    }
    std::string key_;
};

}  // namespace nockout
