#pragma once
// Reading the texts the game keeps in the settings store, so that a text that no longer parses is
// reported (StoredDataError naming the key) instead of being replaced by a default.
#include <functional>
#include <string>

#include "data/format_error.h"

namespace nockout::stored_text {

// The stored text, `def` when the key is absent. A key present with another kind (an integer where
// a text belongs) is an error too: reading the default would let it be written over.
[[nodiscard]] std::string Read(const std::string& key, const std::string& def);

// Read(key, def) handed to `parse`; a FormatError from the parser becomes a StoredDataError naming
// the key and quoting the text.
template <class T>
[[nodiscard]] T Parse(const std::string& key, const std::string& def, const std::function<T(const std::string&)>& parse) {
    const std::string text = Read(key, def);
    try {
        return parse(text);
    } catch (const FormatError& e) {
        throw StoredDataError(key, text, e.what());
    }
}

}  // namespace nockout::stored_text
