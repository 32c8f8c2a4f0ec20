#include "data/stored_text.h"

#include "platform/store/settings_store.h"

namespace nockout::stored_text {

std::string Read(const std::string& key, const std::string& def) {
    auto& s = nk::store();
    if (!s.HasKey(key)) return def;
    // A marker no game text contains tells "stored as another kind" from a stored value.
    static const std::string kOtherKind("\x01\x02other kind\x02\x01");
    std::string text = s.GetString(key, kOtherKind);
    if (text == kOtherKind) throw StoredDataError(key, "", "it is stored as a number, not a text");
    return text;
}

}  // namespace nockout::stored_text
