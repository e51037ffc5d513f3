/*
 * Builds and recognises the one-member marker object, so both directions share one key and one
 * shape.
 */
#include "common/wire.h"

namespace pt::common::wire {

nlohmann::json ServerTimePlaceholder() {
    return nlohmann::json::object({{std::string(kServerTimeKey), true}});
}

bool IsServerTimePlaceholder(const nlohmann::json& value) {
    // A further member makes it ordinary data, not a marker.
    if (!value.is_object() || value.size() != 1) return false;
    const auto it = value.find(std::string(kServerTimeKey));
    return it != value.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace pt::common::wire
